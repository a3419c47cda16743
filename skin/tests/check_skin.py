#!/usr/bin/python3
"""Checks a build's skin: every picture the programs name (image table, flag table,
the pages' own lists) lies in the program folder, decodes as what its extension
says, and has the size its control lays it out at where the layout fixes one.

usage: check_skin.py --root <source tree> --bin <program folder> [--bin-if-built <build tree>]...
A --bin-if-built tree is checked (its "bin" folder) only when it has been configured.
"""
import argparse
import fnmatch
import os
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))

from skinlib import design as D  # noqa: E402
from skinlib import names  # noqa: E402

# Sizes the controls' layouts fix (design units of the picture's set): the rectangle
# a control draws the picture into at its own size, or the cell it fills.
LAYOUT_SIZES = [
    ("ImgHD/RemoteControl/Button_?/*", (182, 174)),          # keypad button rectangle
    ("ImgHD/Button/Button_*", (97, 86)),                      # page tab rectangle
    ("ImgHD/TouchPad/Button*", (601, 214)),                   # touch-pad button rectangles
    ("ImgHD/Settings/BarUI/Tab/Menu*", (292, 81)),            # bar tab button
    ("ImgHD/Settings/BarUI/Tab/TV", (157, 81)),               # row labels in the two-row bar
    ("ImgHD/Settings/BarUI/Tab/Monitor", (157, 81)),
    ("ImgHD/Settings/BarUI/TabMenu_*_0?", (1456, None)),      # as wide as the bar
    ("ImgHD/Settings/BarUI/TabMenu_*_Bottom", (1456, None)),
    ("ImgHD/Settings/BarUI/Bar_Shadow", (1456, 340)),         # from the first row panel to the second
    ("ImgHD/Settings/BarUI/SmallIndi/bg", (350, 56)),         # indicator background
    ("ImgHD/Settings/BarUI/SmallIndi/number_?", (20, 32)),    # indicator digit cells
    ("ImgHD/Settings/BarUI/SmallIndi/Battery*", (100, 34)),   # indicator background rect
    ("ImgHD/Settings/BarUI/SmallIndi/Antenna*", (100, 34)),
    ("ImgHD/Settings/BarUI/SmallIndi/Brightness*", (100, 34)),
    ("ImgHD/Settings/BarUI/CDFrame/CDCace", (262, 244)),      # the icon cell of a row
    ("ImgHD/Settings/BarUI/CDFrame/Remote_CDCase_Focus_*", (16, 162)),  # the highlight in the mark rectangles
    ("ImgHD/Settings/BarUI/CDFrame/CDCase_focus_*", (21, 214)),
    ("ImgHD/IV/CDCase_focus", (16, 162)),                     # mark rectangles
    ("ImgHD/IV/CDCase_Focus_Remote", (21, 214)),
    ("ImgHD/IV/New", (81, 82)),                               # tag rectangle
    ("ImgHD/IV/Beta", (81, 82)),
    ("ImgHD/IV/Add", (81, 82)),
    ("ImgHD/IV/Update", (81, 82)),
    ("ImgHD/DotUI/CD_0?", (72, 72)),                          # folded-button disc positions
    ("ImgHD/DotUI/CDBG", (120, 102)),                         # folded button
    ("ImgHD/DotUI/CDCase_0?", (120, 102)),
    ("ImgHD/Message/Message_popup", (954, 666)),              # information panel
    ("ImgHD/Message/Number?", (66, 97)),                      # version digit cells
    ("ImgHD/Message/Number_bg", (66, 97)),
    ("ImgHD/Message/Number_dot", (23, 97)),
    ("ImgHD/Message/Image_*", (150, 138)),
    ("ImgHD/Message/Logo_*", (286, 31)),
    ("ImgHD/Message/Copyright", (371, 22)),
    ("ImgHD/Settings/TextInput/Text*", (222, 130)),           # text-input label
    ("ImgHD/Settings/TextInput/Btn_Plus_*", (150, 130)),      # plus button
    ("ImgHD/Settings/TextInput/Input_Short", (None, 84)),     # input field (stretched across)
    ("Img/Settings/Wheel/Num*/SVWB_Vol_0?", (52, 74)),        # wheel number digits
    ("Img/Settings/Wheel/Num*/SVWB_Vol", (76, 106)),          # their cells
    ("Img/Settings/Wheel/Num*/SVWB_Ply_0?", (36, 53)),        # clock digits and cells
    ("Img/Settings/Wheel/Num*/SVWB_Ply", (36, 53)),
    ("Img/Settings/Wheel/Num*/SVWB_PlyCol", (11, 27)),        # clock colon
    ("Img/Settings/Wheel/NumWhite/PointDial_point", (20, 20)),  # separator
    ("Img/Settings/Wheel/NumWhite/SVWB_[OF]", (52, 74)),      # placeholder digits
    ("Img/Settings/Wheel/NumWhite/SVWB_minus", (52, 74)),
    ("Img/Settings/Wheel/NumWhite/SVWB_percent", (52, 74)),
    ("Img/Settings/Wheel/T4/Wheel_Background_0?", (591, 522)),  # wheel control
    ("Img/Settings/Wheel/T4/DiableTab_0?", (136, 136)),       # wheel tab buttons
    ("Img/Settings/Wheel/T2/SVWB", (502, 502)),               # ring form of the calibration wheel
    ("Img/Settings/Slide/WheelSpeedBtn", (66, 66)),           # slide knob image
    ("Img/Settings/Slide/Speed_BarBG", (6, 324)),             # linear slide track
    ("Img/Settings/Slide/Speed_Bar1", (6, 4)),                # its caps
    ("Img/Settings/Slide/Speed_Bar3", (6, 4)),
    ("Img/Player/*", (60, 60)),                               # state icon rectangle
]


def expected_size(path):
    bare = path.rsplit(".", 1)[0]
    for pattern, size in LAYOUT_SIZES:
        if fnmatch.fnmatchcase(bare, pattern):
            return size
    return None


def check_picture(folder, path):
    """The fault found in one picture, or None."""
    full = os.path.join(folder, path)
    if not os.path.isfile(full):
        return "missing"
    try:
        with Image.open(full) as image:
            image.verify()
        with Image.open(full) as image:
            image.load()
            kind, size, mode = image.format, image.size, image.mode
    except Exception as error:  # any decoding failure is the fault being looked for
        return f"does not decode ({error})"
    wanted_kind = "JPEG" if path.lower().endswith(".jpg") else "PNG"
    if kind != wanted_kind:
        return f"is {kind}, not {wanted_kind}"
    if mode not in ("RGBA", "RGB"):
        return f"has mode {mode}"
    wanted = expected_size(path)
    if wanted and any(w is not None and w != s for w, s in zip(wanted, size)):
        return f"is {size[0]} x {size[1]}, its layout wants {wanted[0]} x {wanted[1]}"
    return None


def check_folder(folder, pictures):
    faults = []
    for pic in pictures:
        fault = check_picture(folder, pic.path)
        if fault:
            faults.append(f"{folder}: {pic.path} {fault}")
    return faults


def main(argv=None):
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--bin", action="append", default=[])
    parser.add_argument("--bin-if-built", action="append", default=[])
    parser.add_argument("--design", default=os.path.join(os.path.dirname(HERE), "design.toml"))
    args = parser.parse_args(argv)

    design = D.load(args.design)
    pictures = names.collect(args.root, design["source"])
    faults = []
    for source in design["source"]:
        if source["kind"] == "flag-table" and not names.folder_is_named(args.root, source["folder"],
                                                                       source["named-under"]):
            faults.append(f"no source under {source['named-under']} looks pictures up in {source['folder']}")
    folders = list(args.bin)
    for tree in args.bin_if_built:
        if os.path.isfile(os.path.join(tree, "CMakeCache.txt")):
            folders.append(os.path.join(tree, "bin"))
    for folder in folders:
        faults.extend(check_folder(folder, pictures))
    for fault in faults[:50]:
        print(fault)
    if len(faults) > 50:
        print(f"... {len(faults) - 50} more")
    print(f"check_skin: {len(pictures)} pictures in {len(folders)} program folders, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
