// Device tools of the maker's Android library (com.vemora.tools.CommonUtils).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/java/JavaObject.h"
#include "game/ads/MediaType.h"

namespace ORBSDK {

class CommonUtils {
 public:
  static constexpr const char* kJavaClass = "com.vemora.tools.CommonUtils";
  // The Java class every tool is a static call on.
  static inline const bridge::java::JavaClass commonUtils{kJavaClass};
  // Vibrates the device for the given milliseconds.
  static void Vibrator(int64_t millisecond);
  // The app's version name ("1.0.4") and version code (104).
  static std::string GetVerName();
  static int32_t GetVerCode();
  // The channel the package was built for under a key; "" when the device has none.
  static std::string GetChannelName(const std::string& channelKey);
  // Downloads and installs a new package.
  static void DownLoadAndroidApk(const std::string& downloadUrl);
  static bool IsAppInstall(const std::string& packageNameOrUrlSchemes);
  static void ShowToast(const std::string& msg);
  static void CopyTextToClipboard(const std::string& text);
  static bool CheckAndroidPermission(const std::string& permission);
  static void RequestAndroidPermission(const std::string& permission);
  // The outcome is reported later to gameFuncName of the scene object gameObjectName.
  static void ShareInstagram(const std::string& gameObjectName, const std::string& gameFuncName,
                             const std::string& path);
  static void ShareNative(const std::string& gameObjectName, const std::string& gameFuncName,
                          const std::string& path, const std::string& title);
  static void SaveMedia(const std::string& gameObjectName, const std::string& gameFuncName,
                        const std::string& filePath, MediaType mediaType);
  static void CopyFile(const std::string& fromFile, const std::string& toFile);
  static void OpenAndroidAppStore(const std::string& targetAppBundleID,
                                  const std::string& downloadUrl);
  // Opens a mail draft; the link goes to the link opener (see SetLinkOpener).
  static void SendEmail(const std::string& recipients, const std::string& subjects,
                        const std::string& productName);
  static void SendEmail(const std::string& gameObjectName, const std::string& gameFuncName,
                        const std::string& recipients, const std::string& subjects,
                        const std::string& productName);
  // The system's link opener (the desktop opens links in the browser); none: links are dropped.
  static void SetLinkOpener(std::function<void(const std::string&)> opener);
  // The mail link SendEmail builds.
  static std::string MailLink(const std::string& recipients, const std::string& subjects,
                              const std::string& productName);
  static std::string GetLacation() { return "CN"; }
  static std::string GetSystemLanguage() { return ""; }
  static float getScreenHeight(float) { return 0; }
  static bool IsPad() { return false; }

  // Calls of the other mobile platform: nothing here.
  static bool CheckAppleCameraPermission();
  static bool CheckAppleAlbumPermission();
  static void RequestAppleCameraPermission();
  static void RequestAppleAblumPermission();
  static void RequestiOSIDFAPermission();
  static bool IsIphoneXAboveDivice();
  static void ShowAppleSystemCommentDialog();
  static void CheckUpdate();
};

}  // namespace ORBSDK
