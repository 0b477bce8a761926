#include "game/server/NetworkManager.h"

#include "engine/App.h"

NetworkManager* NetworkManager::inst = nullptr;

void NetworkManager::InitNetworkManager() {
  if (inst) return;
  inst = this;
  GetApp().ClearOnTeardown(inst);
}

void NetworkManager::OnDestroy() {
  if (inst == this) inst = nullptr;
}

void NetworkManager::GetUserInfo() {
  requested.push_back("GetUserInfo");
}

void NetworkManager::GetUserAccountInfo() {
  requested.push_back("GetUserAccountInfo");
}

void NetworkManager::GetUserContentInfo() {
  requested.push_back("GetUserContentInfo");
}

void NetworkManager::GetWithdrawDic() {
  requested.push_back("GetWithdrawDic");
}
