# Development aid: puts the screen a failing case drew into its file. Use only
# after reading that screen against what the screen must show.
import re, subprocess, sys
out = subprocess.run(["build/tests/purseworth_tests", "--gtest_filter=Cases/*" + sys.argv[1] + "*"],
                     capture_output=True, text=True).stdout
m = re.search(r"screen as drawn:\n((?:\|.*\|\n){25})", out)
if not m: sys.exit("no screen found")
path = "tests/cases/" + sys.argv[1] + ".case"
text = open(path).read()
head = text[:text.index("screen\n")]
tail = text[text.index("screen\n"):].split("\n")[26:]
open(path, "w").write(head + "screen\n" + m.group(1) + "\n".join(tail))
