#!/usr/bin/env python3
"""Regenerates every drawing in assets/art and assets/ads. Run: python3 tools/gen_art.py
The output is deterministic (fixed seeds), so an unchanged generator leaves git clean."""
import gen_ads
import gen_icons
import gen_look_art
import gen_menu_art
import gen_ui_art

if __name__ == "__main__":
    for module in (gen_icons, gen_ui_art, gen_menu_art, gen_ads, gen_look_art):
        module.main()
