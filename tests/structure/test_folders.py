"""The folders of src/ include one another in one direction only: each
includes only the folders it stands above, so no two reach into each other."""
import pathlib
import re
import sys

# Each folder and the folders it may include.
BELOW = {
    "platform": [],
    "store": ["platform"],
    "reports": ["platform", "store"],
    "globals": ["platform", "store", "reports"],
    "screen": ["platform", "store", "reports", "globals"],
    "signin": ["platform", "store", "reports", "globals", "screen"],
    "utility_screens": ["platform", "store", "reports", "globals", "screen", "signin"],
    "categories": ["platform", "store", "reports", "globals", "screen", "signin", "utility_screens"],
    "ledger": ["platform", "store", "reports", "globals", "screen", "signin", "utility_screens", "categories"],
    "macros": ["platform", "store", "reports", "globals", "screen", "signin", "utility_screens", "categories",
               "ledger"],
    "report_screen": ["platform", "store", "reports", "globals", "screen", "signin", "utility_screens",
                      "categories", "ledger"],
    "app": ["platform", "store", "reports", "globals", "screen", "signin", "utility_screens", "categories",
            "ledger", "macros", "report_screen"],
    "companion": ["platform", "store", "reports", "globals"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def main():
    src = pathlib.Path(__file__).resolve().parents[2] / "src"
    wrong = []
    for folder in sorted(p for p in src.iterdir() if p.is_dir()):
        if folder.name not in BELOW:
            wrong.append(f"{folder.name}/ is a folder of no layer: give it its place in {__file__}")
            continue
        allowed = set(BELOW[folder.name]) | {folder.name}
        for source in sorted(folder.iterdir()):
            for used in INCLUDE.findall(source.read_text(encoding="utf-8")):
                if used not in allowed:
                    wrong.append(f"{folder.name}/{source.name} includes {used}/, which stands above it")
    for line in wrong:
        print(line)
    return 1 if wrong else 0


if __name__ == "__main__":
    sys.exit(main())
