/*
 * Forwards device requests to static methods of one Java class and builds mail links for a
 * replaceable opener. A Java-backed tool passes its arguments, with the app context or the current
 * activity where the Java method takes one, through the local Call helper, which converts nothing;
 * the tool itself turns the answer into a C++ type. Mail takes another path: SendEmail builds the
 * link and gives it to the opener that SetLinkOpener stored earlier. The calls meant for the other
 * mobile platform only log an error, and those with a result answer false.
 */
#include "game/ads/CommonUtils.h"

#include <cstdlib>

#include "bridge/java/JavaObject.h"
#include "game/ads/AndroidManager.h"
#include "game/util/Fun.h"

namespace ORBSDK {

namespace {
// Java finds the method by this name and the argument list, so a misspelled name or a changed
// order still compiles here and shows up only when the call runs.
bridge::java::JavaValue Call(const std::string& method, bridge::java::JavaArgs args) {
  return CommonUtils::commonUtils.CallStatic(method, std::move(args));
}
constexpr const char* kNoSuchCall = "当前平台调用无效";
// The function-local static is built on first use, so an opener can be set even during static
// initialisation. It returns a reference, which lets SetLinkOpener assign through it.
std::function<void(const std::string&)>& Opener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}
}  // namespace

void CommonUtils::SetLinkOpener(std::function<void(const std::string&)> opener) {
  // Replaces the previous opener; an empty function turns mail links off again.
  Opener() = std::move(opener);
}

void CommonUtils::Vibrator(int64_t millisecond) {
  Call("vibrator", {AndroidManager::GetContext(), millisecond});
}

std::string CommonUtils::GetVerName() {
  return Call("getVerName", {AndroidManager::GetContext()}).AsString();
}

int32_t CommonUtils::GetVerCode() {
  // The answer is read as a 64-bit number and narrowed, so the code must fit in 32 bits.
  return static_cast<int32_t>(Call("getVersionCode", {AndroidManager::GetContext()}).AsLong());
}

std::string CommonUtils::GetChannelName(const std::string& channelKey) {
  // AsString answers "" for a null answer.
  return Call("getChannelName", {AndroidManager::currentlyActivity(), channelKey}).AsString();
}

void CommonUtils::DownLoadAndroidApk(const std::string& downloadUrl) {
  Call("registerDownloadApk", {AndroidManager::currentlyActivity()});
  // Only the URL is passed here; the activity reaches the Java side through the registration
  // above, which therefore has to come first.
  Call("downloadApk", {downloadUrl});
}

bool CommonUtils::IsAppInstall(const std::string& packageNameOrUrlSchemes) {
  return Call("isAppInstall", {AndroidManager::currentlyActivity(), packageNameOrUrlSchemes})
      .AsBool();
}

void CommonUtils::ShowToast(const std::string& msg) {
  Call("showToast", {AndroidManager::currentlyActivity(), msg});
}

void CommonUtils::CopyTextToClipboard(const std::string& text) {
  Call("copyStringToClipboard", {AndroidManager::GetContext(), text});
}

bool CommonUtils::CheckAndroidPermission(const std::string& permission) {
  return Call("checkPermission", {AndroidManager::GetContext(), permission}).AsBool();
}

void CommonUtils::RequestAndroidPermission(const std::string& permission) {
  Call("requestPermission", {AndroidManager::currentlyActivity(), permission});
}

void CommonUtils::ShareInstagram(const std::string& gameObjectName, const std::string& gameFuncName,
                                 const std::string& path) {
  // The context comes third here, after the two callback names, not first as in the calls above.
  Call("shareInstagram", {gameObjectName, gameFuncName, AndroidManager::GetContext(), path});
}

void CommonUtils::ShareNative(const std::string& gameObjectName, const std::string& gameFuncName,
                              const std::string& path, const std::string& title) {
  Call("shareNative", {gameObjectName, gameFuncName, AndroidManager::GetContext(), path, title});
}

void CommonUtils::SaveMedia(const std::string& gameObjectName, const std::string& gameFuncName,
                            const std::string& filePath, MediaType mediaType) {
  // The enum crosses as its plain number, so the values of MediaType are part of the contract with
  // the Java method.
  Call("saveToAlbum", {gameObjectName, gameFuncName, AndroidManager::GetContext(), filePath,
                       static_cast<int32_t>(mediaType)});
}

void CommonUtils::CopyFile(const std::string& fromFile, const std::string& toFile) {
  Call("copyFile", {AndroidManager::GetContext(), fromFile, toFile});
}

void CommonUtils::OpenAndroidAppStore(const std::string& targetAppBundleID,
                                      const std::string& downloadUrl) {
  Call("openChinaShop", {AndroidManager::GetContext(), targetAppBundleID, downloadUrl});
}

std::string CommonUtils::MailLink(const std::string& recipients, const std::string& subjects,
                                  const std::string& productName) {
  // The parts are inserted unchanged: recipients "R", subject "S" and product "P" give
  // "mailto:R?subject=S&body=P". Any percent-encoding has to be done before the call.
  return "mailto:" + recipients + "?subject=" + subjects + "&body=" + productName;
}

void CommonUtils::SendEmail(const std::string& recipients, const std::string& subjects,
                            const std::string& productName) {
  if (Opener()) Opener()(MailLink(recipients, subjects, productName));
}

void CommonUtils::SendEmail(const std::string&, const std::string&, const std::string& recipients,
                            const std::string& subjects, const std::string& productName) {
  // The two callback names are ignored, so no outcome is reported to a scene object.
  SendEmail(recipients, subjects, productName);
}

bool CommonUtils::CheckAppleCameraPermission() {
  Fun::LogError(kNoSuchCall);
  // False means only that the question can't be answered here, not that the user refused.
  return false;
}
bool CommonUtils::CheckAppleAlbumPermission() {
  Fun::LogError(kNoSuchCall);
  return false;
}
void CommonUtils::RequestAppleCameraPermission() {
  Fun::LogError(kNoSuchCall);
}
void CommonUtils::RequestAppleAblumPermission() {
  Fun::LogError(kNoSuchCall);
}
void CommonUtils::RequestiOSIDFAPermission() {
  Fun::LogError(kNoSuchCall);
}
bool CommonUtils::IsIphoneXAboveDivice() {
  Fun::LogError(kNoSuchCall);
  return false;
}
void CommonUtils::ShowAppleSystemCommentDialog() {
  Fun::LogError(kNoSuchCall);
}
void CommonUtils::CheckUpdate() {
  Fun::LogError(kNoSuchCall);
}

}  // namespace ORBSDK
