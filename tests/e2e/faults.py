"""Output paths that cannot be written, for the end-to-end tests of failed
writes. Some faults need the program run under a command prefix."""
import os
import shlex
import shutil
import subprocess


def walk(root):
    """Every folder and file under root."""
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            yield os.path.relpath(os.path.join(folder, name), root)


def unprivileged():
    """A command prefix that runs the program without root's right to ignore
    permissions, or None when there is no way to."""
    if os.geteuid() != 0:
        return []
    if shutil.which("setpriv"):
        return ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
    return None


def on_full_disk(folder):
    """A command prefix that runs the program with folder on a file system of
    16 KiB (in a mount namespace of its own) and then prints what is left in
    it, or None when mounting is not permitted here."""
    os.mkdir(folder)
    mount = ["mount", "-t", "tmpfs", "-o", "size=16k", "tmpfs", folder]
    if not shutil.which("unshare") or subprocess.run(["unshare", "-m"] + mount, capture_output=True).returncode:
        return None
    script = '%s && { "$@"; status=$?; ls -A %s | sed "s/^/left behind: /"; exit $status; }' % (
        shlex.join(mount), shlex.quote(folder))
    return ["unshare", "-m", "sh", "-c", script, "sh"]


def failing_writes(root):
    """Paths, relative to root as the run's current folder, that cannot be
    written, each with the command prefix to run the program under, or None
    when this machine cannot set that fault up."""
    os.mkdir(os.path.join(root, "folder"))
    os.mkdir(os.path.join(root, "locked"), 0o555)
    os.chmod(root, 0o755)  # the unprivileged run must reach "locked"
    return [("missing/out", []), ("folder", []), ("/dev/full", []),
            ("locked/out", unprivileged()), ("small/out", on_full_disk(os.path.join(root, "small")))]


def check_failed_writes(test, root, start, messages):
    """For each path of failing_writes(root), start(path, prefix) runs the
    program writing there. It must end with status 1 and the one line
    "error: PATH: reason" on the stream that messages names ("stdout" or
    "stderr"), nothing on the other, and leave root as it was."""
    for path, prefix in failing_writes(root):
        with test.subTest(path=path):
            if prefix is None:
                test.skipTest("this machine cannot set up that fault")
            before = sorted(walk(root))
            r = start(path, prefix)
            said, other = (r.stdout, r.stderr) if messages == "stdout" else (r.stderr, r.stdout)
            test.assertEqual(r.returncode, 1)
            test.assertEqual(other, b"")
            test.assertTrue(said.startswith(b"error: %s: " % path.encode()), said)
            test.assertEqual(said.count(b"\n"), 1, said)
            test.assertEqual(sorted(walk(root)), before, "a partial file was left behind")


def run_on_small_disk(root, size, seed, command):
    """Runs command with root/disk on a file system of size bytes (in a mount
    namespace of its own) that holds the files of seed ({name: bytes}).
    Returns the finished run and the files the disk holds afterwards, or
    None when mounting is not permitted here."""
    disk, before, after = (os.path.join(root, name) for name in ("disk", "disk-before", "disk-after"))
    for folder in (disk, before, after):
        os.makedirs(folder, exist_ok=True)
    for name, content in seed.items():
        with open(os.path.join(before, name), "wb") as f:
            f.write(content)
    mount = ["mount", "-t", "tmpfs", "-o", "size=%d" % size, "tmpfs", disk]
    if not shutil.which("unshare") or subprocess.run(["unshare", "-m"] + mount, capture_output=True).returncode:
        return None
    script = '%s && cp -a %s/. %s/ && { "$@"; status=$?; cp -a %s/. %s/; exit $status; }' % (
        shlex.join(mount), shlex.quote(before), shlex.quote(disk), shlex.quote(disk), shlex.quote(after))
    run = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh"] + command, cwd=root,
                         capture_output=True, timeout=300)
    left = {}
    for name in os.listdir(after):
        with open(os.path.join(after, name), "rb") as f:
            left[name] = f.read()
    return run, left


def is_writing_into(pid, folder):
    """True while process pid has a file open in folder (named, or unnamed
    there as an unfinished temporary is)."""
    prefix = os.path.realpath(folder) + "/"
    try:
        descriptors = os.listdir("/proc/%d/fd" % pid)
    except FileNotFoundError:
        return False
    for fd in descriptors:
        try:
            if os.readlink("/proc/%d/fd/%s" % (pid, fd)).startswith(prefix):
                return True
        except OSError:
            pass
    return False


def signal_while_writing(process, folder, signum):
    """Sends signum to process the moment it has a file open in folder.
    Returns False when the process ended without being caught."""
    while process.poll() is None:
        if is_writing_into(process.pid, folder):
            os.kill(process.pid, signum)
            return True
    return False
