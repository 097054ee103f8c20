"""The tests' TMPDIR, a folder of the build's own: `make` makes it afresh
before the first test; `check`, after the last, removes it and fails if a
test left anything there."""
import os
import shutil
import stat
import sys


def remove(folder):
    def writable_again(function, failed, _):  # a folder a test made read-only
        os.chmod(os.path.dirname(failed), stat.S_IRWXU)
        function(failed)
    shutil.rmtree(folder, onerror=writable_again)


action, folder = sys.argv[1:]
if action == "make":
    if os.path.lexists(folder):
        found = os.lstat(folder)
        if not stat.S_ISDIR(found.st_mode) or found.st_uid != os.geteuid():
            sys.exit("%s stands in the way: not a folder of this user's" % folder)
        remove(folder)
    os.mkdir(folder)
    os.chmod(folder, 0o755)  # some tests run the programs as another user, who must reach their folders
else:
    left = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    if os.path.lexists(folder):
        remove(folder)
    if left:
        sys.exit("the tests left %d name(s) in their TMPDIR %s: %s" % (len(left), folder, ", ".join(left[:20])))
