#include "bridge/standin/CommonUtilsStandin.h"

#include "engine/App.h"

namespace bridge::standin {

CommonUtilsStandin* CommonUtilsStandin::Current() {
  if (!engine::App::Current()) return nullptr;
  return java::JavaEnv::Get().Standin<CommonUtilsStandin>(kCommonUtilsClass);
}

java::JavaValue CommonUtilsStandin::InvokeStatic(const std::string& method,
                                                 const java::JavaArgs& args) {
  if (method == "vibrator") {
    // (context, milliseconds)
    if (args.size() == 2) vibrations_.push_back(args[1].AsLong());
    return {};
  }
  // The new package: (activity) to register the download, then the address.
  if (method == "downloadApk") {
    const std::string url = args.empty() ? std::string() : args[0].AsString();
    downloads_.push_back(url);
    if (downloader) downloader(url);
    return {};
  }
  // The package's version, as the build settings give it.
  if (method == "getVerName") {
    auto* app = engine::App::Current();
    return app ? java::JavaValue(app->SettingString("versionName")) : java::JavaValue();
  }
  if (method == "getVersionCode") {
    auto* app = engine::App::Current();
    int32_t code = 0;
    if (app && app->Settings().contains("versionCode") &&
        app->Settings().at("versionCode").is_number_integer()) {
      code = app->Settings().at("versionCode").get<int32_t>();
    }
    return java::JavaValue(code);
  }
  // The channel the package was built for, as the build settings give it; the key is the
  // one the game asks for.
  if (method == "getChannelName") {
    auto* app = engine::App::Current();
    if (!app || args.size() != 2 || args[1].AsString() != "CHANNEL_NAME") return {};
    return java::JavaValue(app->SettingString("channelName"));
  }
  return {};
}

}  // namespace bridge::standin
