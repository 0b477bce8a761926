/*
 * Stamps each new lifetime document with the device's local time, as text.
 */
#include "game/server/UserContentRecords.h"

#include "game/util/CFunc.h"

userSaveNetWork::userSaveNetWork() : userFirstLoginTime(CFunc::DateTime2Str(CFunc::LocalNow())) {}
