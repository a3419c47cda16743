#!/usr/bin/python3
"""Draws the skin: every picture the programs name, from the design description,
into a program folder (the "Img", "ImgHD" and page folders beside the programs).

usage: make_skin.py --root <source tree> --out <program folder>
                    [--design design.toml] [--sheets <folder>] [--stamp <file>] [--jobs N]

The names come from the sources that name them (the image table, the flag table, the
pages' own picture lists); the description says how each family is drawn. A picture
that no family draws, an unknown glyph or painter stops the run with a message.
"""
import argparse
import multiprocessing
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from skinlib import design as D  # noqa: E402
from skinlib import names, painters, sheets  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def plan(root, design_path):
    """The description and every named picture resolved against it."""
    design = D.load(design_path)
    resolver = D.Resolver(design)
    pictures, errors = [], []
    for named in names.collect(root, design["source"]):
        try:
            pictures.append(resolver.resolve(named))
        except D.DesignError as error:
            errors.append(str(error))
    if errors:
        raise D.DesignError("\n".join(errors[:40]) + (f"\n... {len(errors) - 40} more" if len(errors) > 40 else ""))
    return design, pictures


def _save(image, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    temporary = target + ".part"
    if target.lower().endswith(".jpg"):
        image.convert("RGB").save(temporary, "JPEG", quality=90)
    else:
        image.save(temporary, "PNG", compress_level=6)
    os.replace(temporary, target)


_WORKER = {}


def _init_worker(design, out, sheet_folder):
    _WORKER["look"] = painters.Look(design)
    _WORKER["out"] = out
    _WORKER["sheets"] = sheet_folder


def _draw(pic):
    try:
        image = painters.paint_picture(pic, _WORKER["look"])
        _save(image, os.path.join(_WORKER["out"], pic.path))
        return None
    except Exception as error:  # reported by the parent with the picture's name
        return f"{pic.path}: {error}"


def _sheet(job):
    folder, files = job
    sheets.write_one(_WORKER["out"], folder, files, _WORKER["sheets"])


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--design", default=os.path.join(HERE, "design.toml"))
    parser.add_argument("--sheets")
    parser.add_argument("--stamp")
    parser.add_argument("--depfile", help="write the inputs as a make-style dependency file of the stamp")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    args = parser.parse_args(argv)

    started = time.monotonic()
    try:
        design, pictures = plan(args.root, args.design)
    except (D.DesignError, names.NameSourceError, OSError) as error:
        print(f"make_skin: {error}", file=sys.stderr)
        return 1
    # Big pictures first, so the workers finish together.
    order = sorted(pictures, key=lambda p: -p.size[0] * p.size[1])
    sheet_jobs = sheets.folders([p.path for p in pictures]) if args.sheets else []
    with multiprocessing.Pool(args.jobs, _init_worker, (design, args.out, args.sheets)) as pool:
        errors = [e for e in pool.imap_unordered(_draw, order, chunksize=4) if e]
        if errors:
            print("make_skin: " + "\nmake_skin: ".join(errors[:20]), file=sys.stderr)
            return 1
        # The biggest sheets first.
        pool.map(_sheet, sorted(sheet_jobs, key=lambda job: -len(job[1])), chunksize=1)
    sheet_count = len(sheet_jobs)
    if args.stamp:
        with open(args.stamp, "w") as f:
            f.write(f"{len(pictures)} pictures\n")
    if args.stamp and args.depfile:
        inputs = [args.design] + names.source_files(args.root, design["source"])
        with open(args.depfile, "w") as f:
            f.write(args.stamp.replace(" ", "\\ ") + ": " + " ".join(i.replace(" ", "\\ ") for i in inputs) + "\n")
    folders = len({os.path.dirname(p.path) for p in pictures})
    print(f"make_skin: {len(pictures)} pictures in {folders} folders"
          + (f", {sheet_count} contact sheets" if args.sheets else "")
          + f", {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
