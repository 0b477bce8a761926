#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/ (run from anywhere).

Seeds are small and plain: a few well-formed inputs per reader, taken from the shipped data
where there is some, so the fuzzers start from the shapes the readers really see. The picture
seeds of image/ (the shipped point atlas's PNG, a small PNG and JPEG that SDL2_image wrote) are
kept as they are.
"""
import base64
import json
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CORPUS = os.path.join(ROOT, "fuzz", "corpus")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def compact(value):
    return json.dumps(value, ensure_ascii=False, separators=(",", ":"))


def shipped(path):
    with open(os.path.join(ROOT, path), "rb") as f:
        return f.read()


# Records, in the order of fuzz/records.cpp; the first byte picks the record.
RECORDS = [
    {"token": "", "secret": "", "refreshUid": "100007", "s1": "", "s2": "", "s3": "", "s4": "", "s5": "", "s6": ""},
    {"nickname": "阿花", "headImgUrl": "http://127.0.0.1/a.png", "city": "", "province": "", "country": "",
     "sex": "0", "invitationCode": "100007", "referrer": "", "openId": "oABC"},
    {"content1": "", "content2": "{\"data\":{}}", "content3": "", "content4": "", "content5": "",
     "content6": "", "content7": "", "content8": ""},
    {"cashWithdraw": 0.3, "cashWithdrawFreeze": 0, "cashTotal": 1.5, "coinTotal": 12000,
     "coinFreezeYesterday": 300, "coinFreezeToday": "120", "cashWithdrawAvailable": 1.2,
     "coinFreezeYesterdayRmb": 0.03, "coinFreezeTodayRmb": 0.012},
    [{"withdrawCode": "t1", "withdrawName": "0.3元", "withdrawAmount": 0.3, "withdrawConditionName": "",
      "dayLimit": 1, "lifeLimit": 0}],
    {"records": [{"bizDate": "2026-12-24", "cashAmount": 0.3, "transferStatusDesc": "已到账",
                  "remark": "", "dateTimes": "2026-12-24 11:53:25"}],
     "size": 10, "current": 1, "pages": 1, "total": 1},
    {"dayTimes": 1, "lifeTimes": 99},
    {"captchaValue": "MS41XzIuNV8=", "needCheck": 1},
    [{"userName": "阿**", "cashAmount": 0.3}],
    {"coinAmount": 700, "coinFreeze": 300},
    {"coinAmount": 700, "coinFreeze": 300, "awardFlag": True},
    {"userSave": {"curLevel": 3, "cid": 100007, "userLastLoginDay": "2026-12-24", "userLtvValue": 0.25}},
    {"data": {"todayWatchVideo": 2, "todayPassLevelNum": 3, "userLastLoginDay": "2026-12-24"}},
    {"levelData": {"curLevel_Copy2": 3}},
    {"curLevel": 3, "achieveList": "1,2", "ecpmValue": "10.5"},
    {"todayWatchVideo": 2, "todayTaskRecievedList": "0,1,0,0,0,0", "todayTotalEcpm": 12.5},
    {"curLevel_Copy2": 7},
    {"pkgver": 2, "pkgdatas": [{"n": "ui", "dir": "ui", "v": "3", "file": "uimain.ui"}]},
    {"msg": "1", "data": "wx1.code"},
]
for i, record in enumerate(RECORDS):
    put("records", f"record-{i:02d}", bytes([i]) + compact(record).encode())
# The same records as the JSON text of one (the first byte's second round).
for i in (2, 3, 11):
    put("records", f"text-{i:02d}", bytes([i + len(RECORDS)]) + compact(RECORDS[i]).encode())
# Amounts at and beyond a float's range: the largest float reads and writes back as itself, a
# number past it (or its text) is refused like any value of the wrong kind, never read as infinity.
for name, amount in (("float-max", 3.4028234663852886e38), ("beyond-float", 1e39),
                     ("beyond-float-text", "-1e39"), ("beyond-double", "1e400")):
    edge = dict(RECORDS[3], cashWithdrawAvailable=amount)
    put("records", f"amount-{name}", bytes([3]) + compact(edge).encode())


def envelope(records, code=6000, msg="success", **extra):
    value = {"code": code, "msg": msg, "records": records}
    value.update(extra)
    return compact(value)


# Replies, in the handler order of fuzz/reply.cpp.
REPLIES = [
    envelope(RECORDS[0]),
    envelope(RECORDS[1]),
    envelope({"content1": compact({"userSave": RECORDS[14]}),
              "content2": compact({"data": RECORDS[15]}),
              "content3": compact({"levelData": RECORDS[16]})}),
    envelope(RECORDS[3]),
    envelope(RECORDS[4]),
    envelope(None),
    envelope(None, customParam={"index": 1, "amount": 0.3}),
    envelope(RECORDS[5]),
    envelope(RECORDS[6], customParam={"index": 2}),
    envelope(RECORDS[7]),
    envelope(None),
    envelope(RECORDS[9]),
    envelope(RECORDS[10]),
    envelope(RECORDS[8]),
]
for i, body in enumerate(REPLIES):
    put("reply", f"reply-{i:02d}", bytes([i]) + body.encode())
put("reply", "withdraw-refused", bytes([6]) + envelope(None, 7000, "今日提现次数已用完").encode())
put("reply", "withdraw-condition", bytes([6]) + envelope(compact({"levelError": "再玩3关"}), 8009, "").encode())
put("reply", "not-an-envelope", bytes([3]) + b"<html>502</html>")

put("player_documents", "doc1", b"\x00" + compact({"userSave": RECORDS[14]}).encode())
put("player_documents", "doc2", b"\x01" + compact({"data": RECORDS[15]}).encode())
put("player_documents", "doc2-ahead", b"\x01" + compact({"data": {"todayPassLevelNum": 2, "userLastLoginDay": "2099-01-01"}}).encode())
put("player_documents", "doc3", b"\x02" + compact({"levelData": RECORDS[16]}).encode())
put("player_documents", "empty", b"\x00")

put("config", "game.json", shipped("data/cdn/zh_android/game.json"))
put("config", "small", compact({"newUserPacketNum": "1200", "channelList": ["douyin", "oppo"],
                                 "IpuC_EcpmD_Times": "10,2", "shouldCheckUser": 0}))


def scramble(text, key=7, mask1=90, mask2=165):
    out = bytearray()
    for b in text.encode("utf-8"):
        s = (((b ^ mask1) - key) & 0xFF) ^ mask2
        out += chr(s).encode("utf-8")
    return bytes(out)


USER = {"cid": 100007, "authorizationToken": "tok", "tttk": base64.b64encode(b"0123456789abcdef").decode(),
        "adID": "", "userOpenID": "oABC", "musicState": 1, "soundState": 1, "OnlyOnceData": [1, 4],
        "ABTestData": {"ab_packet": 2}, "ABTestNewUserData": ["ab_packet"], "regtime": "2026-12-24 11:53:25",
        "logindate": "2026-12-24 11:53:25", "app_release_no": 12, "lastDay": 20811, "logindaycount": 3,
        "logindaylink": 1, "adsid": "", "isDyInstall": 0, "setupMusic": 1, "setupSound": 0,
        "userNetworkChannel": "douyin"}
put("save_file", "userdata.dat", scramble(compact(USER)))
put("save_file", "plain", compact({"cid": 1}))

put("prefs", "prefs.json", compact({"lan_sys": "zh", "CN_LoginTime": "2026-12-24 11:53:25", "db_userdata": 3,
                                    "volume": 0.5, "big": 12345678901}))

levels = json.loads(shipped("data/levels.json"))
put("levels", "first-three", json.dumps(levels[:3]))
put("levels", "odd", compact([{"level": 1, "x": 2, "y": 2, "points": [2, 1, 0]}, 7, {"x": "3"}]))

put("signing_key", "hex-key-a", b"\x00" + b"0123456789abcdef0123456789abcdef0123")
put("signing_key", "header", b"\x01" + base64.b64encode(b"012345_6789ab_b_cdef01_234567_89abcd_ef0123"))

layout = json.loads(shipped("tools/ui/panels/loadUI.json"))
put("layout", "loadUI.json", compact(layout))
put("layout", "file", compact({"root": {"name": "UIMain", "stretch": True}, "panels": [
    {"name": "tipsUI", "stretch": True, "components": [{"type": "Image", "color": "#00000080"}],
     "children": [{"name": "text", "size": [600, 200], "components": [{"type": "Text", "text": "<color=#ff0000>提示</color>", "fontSize": 48}]},
                  {"name": "slider", "components": [{"type": "Slider", "fill": "fill", "handle": "handle", "value": 0.5}],
                   "children": [{"name": "fill"}, {"name": "handle"}]}]}]}))

put("rich_text", "colour", b"\x40" + "恭喜<color=#ffcc00><size=60>1.20</size></color>元<b>提现</b>".encode())
put("rich_text", "plain", b"\x00" + "网络异常,请稍后再试!".encode())
put("rich_text", "colour-alpha", b"\x10" + b"#11223344")

put("services_codecs", "form", b"amount\x000.30\x00stid\x00rv1:unit:10:1800000000:abcd&x=1")
put("services_codecs", "base64", b"MS41XzIuNV8=")
put("services_tokens", "wechat", b"\x00\x03wx1\x0dwechat-secret\x04\x0c" + b"wx1.fuzzer.5qih56eK.1800000000.0123456789abcdef.00")
put("services_ad_verification", "id", b"\x05unit1\x0410.5\x40\x100123456789abcdef" + b"rv1:unit1:10.5:1800000000:0123456789abcdef:00")
put("services_wechat_code", "code", b"\x06fuzzer\x06\xe6\xa8\xa1\x40\x100123456789abcdef" + b"wx1.fuzzer.5qih56eK.1800000000.0123456789abcdef.00")
put("services_api", "account", b"\x05\x00\x01\x01\x00")
put("services_api", "content", b"\x04\x00\x01\x01\x01\x08content1\x20{\"userSave\":{\"curLevel\":3}}\x01")
put("services_api", "packet", b"\x0e\x00\x01\x01\x01\x06amount\x040.30\x00")

atlas = json.loads(shipped("data/ui/atlasmain_point.sa"))
put("atlas", "point", compact(atlas).encode() + b"\0" + shipped("data/ui/atlasmain_point.png"))
