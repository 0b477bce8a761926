#!/usr/bin/env python3
"""Puts panels into data/ui/uimain.ui by name: each panel of the given JSON files (one panel
object or a list of them) replaces the panel of the same name, or is added; the panels are kept in drawing order.
Several screens are laid out in their own files under tools/ui/panels and put in with this:

    python3 tools/ui/put_panel.py tools/ui/panels/gameUI.json [more.json ...]
"""
import json
import os
import sys
import tempfile

# Drawing order, bottom first: the loading screen of the start (alone on screen while it
# shows), the game screen, the screens and popups over it, the update panel over those, the
# login screen, the real-name panel (its age-rating notice opens over the login screen), then
# the tips and the busy overlay on top. Panels not named here sit between the game screen and
# the red packet.
LAYERS = ["uiLoading", "gameUI", None, "packetUI", "settingUI", "updateUI", "loginUI",
          "AuditVerificationUI", "tipsUI", "uiTextHint", "uiNetErr", "loadUI"]

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
UI = os.path.join(ROOT, "data", "ui", "uimain.ui")


def main():
    with open(UI, encoding="utf-8") as f:
        doc = json.load(f)
    for path in sys.argv[1:]:
        with open(path, encoding="utf-8") as f:
            panels = json.load(f)
        for panel in panels if isinstance(panels, list) else [panels]:
            names = [p.get("name") for p in doc["panels"]]
            if panel["name"] in names:
                doc["panels"][names.index(panel["name"])] = panel
            else:
                doc["panels"].append(panel)
    def layer(panel):
        name = panel.get("name")
        return LAYERS.index(name) if name in LAYERS else LAYERS.index(None)
    doc["panels"].sort(key=layer)
    fd, tmp = tempfile.mkstemp(dir=os.path.dirname(UI))
    with os.fdopen(fd, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=2, ensure_ascii=False)
        f.write("\n")
    os.replace(tmp, UI)


if __name__ == "__main__":
    main()
