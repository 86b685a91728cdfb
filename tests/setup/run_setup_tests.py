#!/usr/bin/env python3
"""Runs the installer against a test medium and checks what it leaves behind.

Each case gets a fresh scratch folder holding a copy of the medium (with the
interpreter copied in as vesk.exe), drive C: (and E:) folders, the registry
file, the applications folder and the ODBC files, and runs

    setup /R responses.txt

in the medium folder with the answers the case gives. A case checks the exit
status, the dialogs shown, the copied files, the registry file and the program
group. The driver prints one line per failed case and a closing line
"N passed, N failed"; its exit status is 0 only when every case passed.

    run_setup_tests.py --setup PATH --vesk PATH --medium DIR [--keep] [CASE ...]
"""
import argparse
import fcntl
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile
import traceback

ARGS = None

# ---------------------------------------------------------------- registry files


def parse_reg(text):
    """Reads REGEDIT4 text into {KEY PATH (upper case): (path, [(name, type, data)])}
    and the list of key paths in file order."""
    lines = text.split('\r\n')
    assert lines[0] == 'REGEDIT4', 'the registry file must begin with REGEDIT4'
    assert '\n' not in text.replace('\r\n', ''), 'registry lines must end with CR LF'
    keys, order, current = {}, [], None
    i = 1
    while i < len(lines):
        line = lines[i]
        while line.endswith('\\') and '=hex' in line and i + 1 < len(lines):
            i += 1
            line = line[:-1] + lines[i].strip()
        i += 1
        if not line or line.startswith(';'):
            continue
        if line.startswith('['):
            path = line[1:-1]
            current = keys.setdefault(path.upper(), (path, []))[1]
            order.append(path)
            continue
        m = re.match(r'^(@|"(?:[^"\\]|\\.)*")=(.*)$', line)
        assert m, 'bad registry line: %r' % line
        name = '' if m.group(1) == '@' else unescape(m.group(1)[1:-1])
        data = m.group(2)
        if data.startswith('"'):
            current.append((name, 'sz', unescape(data[1:-1])))
        elif data.startswith('dword:'):
            current.append((name, 'dword', int(data[6:], 16)))
        else:
            current.append((name, 'hex', data))
    return keys, order


def unescape(text):
    return re.sub(r'\\(.)', r'\1', text)


CV = 'HKEY_LOCAL_MACHINE\\Software\\CorvLabs\\Tavrel\\CurrentVersion'

MIME = [('aif', 'audio/aif'), ('avi', 'video/x-msvideo'), ('bmp', 'image/x-xbitmap'),
        ('exe', 'application/exe'), ('vk', 'application/exe'), ('cgi', 'application/exe'),
        ('gif', 'image/gif'), ('htm', 'text/html'), ('html', 'text/html'), ('jpg', 'image/jpeg'),
        ('map', 'tavrel/map'), ('dbc', 'tavrel/dbc'), ('mov', 'video/quicktime'),
        ('mpg', 'video/mpeg'), ('rtx', 'text/rtx'), ('snd', 'sound/basic'), ('tif', 'image/tiff'),
        ('txt', 'text/plain'), ('wav', 'audio/x-xwav'), ('zip', 'application/zip'),
        ('log', 'text/plain'), ('dir', 'tavrel/dir')]

ICONS = [('default', '/icons/textfile.gif'), ('dir', '/icons/folder.gif'),
         ('pardir', '/icons/updir.gif'), ('htm', '/icons/html.gif'), ('exe', '/icons/program.gif'),
         ('gif', '/icons/picture.gif'), ('map', '/icons/textfile.gif'), ('doc', '/icons/word.gif'),
         ('zip', '/icons/binary.gif')]

REDIRECT = 'http://www.example.com/corvlabs/'
PASSWORDS = {'Ulvar': 'ulvar-sample-1', 'Osk': 'osk-sample-2', 'Temo': 'temo;sample 3'}


def sz(name, data):
    return (name, 'sz', data)


def dword(name, data):
    return (name, 'dword', data)


def expected_config(d, server, admin, command):
    """The keys and values the installer writes for destination D, in writing order."""
    return [
        (CV + '\\Server', [sz('AdminAddr', admin), dword('BufferLen', 4096),
                           sz('DefaultRes', 'default.htm'), sz('ResourceDir', d + 'pages\\'),
                           sz('ServerDir', d), sz('CGITempPath', d)]),
        (CV + '\\Network', [sz('ServerName', server), dword('TCPPort', 80), dword('TimeOut', 3),
                            dword('Connections', 25)]),
        (CV + '\\Logging', [sz('AccessLog', d + 'log\\access.log'), dword('EnAccessLog', 1),
                            sz('ErrorLog', d + 'log\\error.log'), dword('EnErrorLog', 1),
                            dword('EnHourly', 1), dword('EnDaily', 0), dword('EnWeekly', 0),
                            dword('EnMonthly', 0), dword('EnBackUp', 1), dword('Day', 1),
                            dword('DayOfWeek', 1), dword('Hour', 1), dword('Minute', 15)]),
        (CV + '\\Mapping', []),
        (CV + '\\Mapping\\ExtToMIME', [sz(n, t) for n, t in MIME]),
        (CV + '\\Mapping\\URLToPath', [sz('/%s/' % n, d + n + '\\')
                                       for n in ('cgi-bin', 'data', 'images', 'authent', 'icons')]),
        (CV + '\\Mapping\\URLToFile', [sz('/~stats', d + 'log\\access.log'),
                                       sz('/~error', d + 'log\\error.log'),
                                       sz('/~tavrel', d + 'pages\\tavrel.htm')]),
        (CV + '\\Mapping\\PathToURL', [sz(u, REDIRECT) for u in ('/redir.htm', '/corv/', '/labs')]),
        (CV + '\\Mapping\\FileToFile', [sz('default.htm', 'default.txt')]),
        (CV + '\\AccessURLs', []),
        (CV + '\\AccessURLs\\Basic', []),
        (CV + '\\AccessURLs\\Basic\\/~stats', [sz('pals', 'group')]),
        (CV + '\\AccessURLs\\Basic\\/~error', [sz('pals', 'group')]),
        (CV + '\\AccessURLs\\Basic\\/authent/', [sz('pals', 'group'), sz('Osk', 'user')]),
        (CV + '\\Authentication', []),
        (CV + '\\Authentication\\Basic', []),
        (CV + '\\Authentication\\Basic\\Groups', []),
        (CV + '\\Authentication\\Basic\\Groups\\friends', [sz('Osk', PASSWORDS['Osk'])]),
        (CV + '\\Authentication\\Basic\\Groups\\pals', [sz('Temo', PASSWORDS['Temo'])]),
        (CV + '\\Authentication\\Basic\\Users', [sz(n, p) for n, p in PASSWORDS.items()]),
        (CV + '\\Directory', [sz(n, i) for n, i in ICONS]),
        ('HKEY_CLASSES_ROOT\\.VK', []),
        ('HKEY_CLASSES_ROOT\\.VK\\shell', []),
        ('HKEY_CLASSES_ROOT\\.VK\\shell\\open', []),
        ('HKEY_CLASSES_ROOT\\.VK\\shell\\open\\command', [sz('', command)]),
    ]


def check_config(run, d, server, admin, command):
    keys, order = parse_reg(run.registry_text())
    for path, values in expected_config(d, server, admin, command):
        assert path.upper() in keys, 'key missing: ' + path
        got = keys[path.upper()][1]
        assert got == values, 'values of %s:\n  got      %r\n  expected %r' % (path, got, values)
    ours = [p for p in order if p.upper().startswith(CV.upper() + '\\') or
            p.upper().startswith('HKEY_CLASSES_ROOT\\.VK')]
    assert sorted(p.upper() for p in ours) == sorted(
        p.upper() for p, _ in expected_config(d, server, admin, command)), 'unexpected keys: %r' % ours
    return keys


# ---------------------------------------------------------------- the medium and a run

# Files of the medium's copy list: where each lands below the destination.
COPIED = {
    'bin/tavrel.exe': 'tavrel.exe', 'bin/tcontrol.exe': 'tcontrol.exe', 'bin/vesk.exe': 'vesk.exe',
    'data/corv.mdb': 'data/corv.mdb', 'log/readme.txt': 'log/readme.txt',
    'cgi-bin/hello.vk': 'cgi/hello.vk', 'images/logo.gif': 'images/logo.gif',
    'pages/default.htm': 'pages/default.htm', 'pages/default.txt': 'pages/default.txt',
    'pages/tavrel.htm': 'pages/tavrel.htm', 'authent/index.htm': 'authent/index.htm',
    'icons/folder.gif': 'icons/folder.gif', 'icons/textfile.gif': 'icons/textfile.gif',
    'cgisrc/hello.vk': 'src/hello.vk', 'docs/readme.txt': 'docs/readme.txt',
}

STRAIGHT = ['100 CONTINUE', '500 CONTINUE www.corv.test', '1000 CONTINUE admin@corv.test']


class Scratch:
    def __init__(self):
        self.root = tempfile.mkdtemp(prefix='setup-test-')
        self.medium = os.path.join(self.root, 'medium')
        shutil.copytree(ARGS.medium, self.medium)
        vesk = os.path.join(self.medium, 'vesk.exe')
        if ARGS.vesk and os.path.exists(ARGS.vesk):
            shutil.copy2(ARGS.vesk, vesk)
        else:
            with open(vesk, 'w') as f:
                f.write('stand-in for the interpreter\n')
        self.drive_c = os.path.join(self.root, 'c')
        self.drive_e = os.path.join(self.root, 'e')
        self.registry = os.path.join(self.root, 'registry', 'system.reg')
        self.share = os.path.join(self.root, 'share')
        self.tmp = os.path.join(self.root, 'tmp')
        for d in (self.drive_e, self.tmp, os.path.join(self.root, 'home'),
                  os.path.join(self.root, 'odbc')):
            os.makedirs(d)
        self.setup = ARGS.setup

    def env(self):
        env = dict(os.environ)
        env.update({
            'HOME': os.path.join(self.root, 'home'), 'SETUP_DRIVE_C': self.drive_c,
            'SETUP_DRIVE_E': self.drive_e, 'SETUP_REGISTRY': self.registry,
            'XDG_DATA_HOME': self.share, 'TMPDIR': self.tmp,
            'ODBCSYSINI': os.path.join(self.root, 'odbc'),
            'ODBCINI': os.path.join(self.root, 'odbc', 'odbc.ini'),
        })
        return env

    def run(self, answers, args=None):
        responses = os.path.join(self.root, 'responses.txt')
        with open(responses, 'w') as f:
            f.write('\n'.join(answers) + '\n')
        cmd = [self.setup] + (args if args is not None else ['/R', responses])
        p = subprocess.run(cmd, cwd=self.medium, env=self.env(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        return Run(self, p)

    def medium_windows(self):
        return 'Z:' + self.medium.replace('/', '\\')

    def dest_file(self, drive_root, rel):
        return os.path.join(drive_root, rel)

    def cleanup(self):
        if not ARGS.keep:
            shutil.rmtree(self.root, ignore_errors=True)


class Run:
    def __init__(self, scratch, process):
        self.scratch = scratch
        self.status = process.returncode
        self.out = process.stdout.decode('latin-1')
        self.err = process.stderr.decode('latin-1')

    def dialogs(self):
        return [int(n) for n in re.findall(r'^\[dialog (\d+)\]', self.out, re.M)]

    def registry_text(self):
        with open(self.scratch.registry, 'rb') as f:
            return f.read().decode('latin-1')

    def expect_status(self, status):
        assert self.status == status, 'exit status %d, expected %d\n--- stdout\n%s--- stderr\n%s' % (
            self.status, status, self.out[-3000:], self.err)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


def check_files(scratch, folder):
    for rel, source in COPIED.items():
        path = os.path.join(folder, rel)
        assert os.path.isfile(path), 'not copied: ' + rel
        assert read(path) == read(os.path.join(scratch.medium, source)), 'copy differs: ' + rel
    assert not os.path.exists(os.path.join(folder, 'cgi-bin', 'vesk.exe')), \
        'the interpreter must not be in the web-mapped cgi-bin'


def desktop_entry(scratch, name):
    path = os.path.join(scratch.share, 'applications', 'Tavrel WWW Server', name)
    assert os.path.isfile(path), 'program item missing: ' + name
    entry = {}
    for line in read(path).decode().splitlines()[1:]:
        key, _, value = line.partition('=')
        entry[key] = value
    return entry


# ---------------------------------------------------------------- cases

CASES = []


def case(fn):
    CASES.append(fn)
    return fn


@case
def straight_install(s):
    odbc_before = read(os.path.join(s.medium, 'odbc.inf'))
    run = s.run(STRAIGHT + ['300 CONTINUE'])
    run.expect_status(0)
    assert run.dialogs() == [100, 500, 1000, 300, 5000], run.dialogs()
    check_files(s, os.path.join(s.drive_c, 'TAVREL'))
    check_config(run, 'C:\\TAVREL\\', 'www.corv.test', 'admin@corv.test',
                 'C:\\TAVREL\\bin\\vesk.exe %1')
    mode = stat.S_IMODE(os.stat(s.registry).st_mode)
    assert mode == 0o600, 'registry file mode %o' % mode
    assert read(os.path.join(s.medium, 'odbc.inf')) == odbc_before, 'the medium odbc.inf changed'
    assert os.listdir(s.tmp) == [], 'temporary files left: %r' % os.listdir(s.tmp)
    server = desktop_entry(s, 'tavrel-www-server.desktop')
    assert server['Name'] == 'Tavrel WWW Server'
    assert server['Exec'] == os.path.join(s.drive_c, 'TAVREL', 'bin', 'tavrel.exe'), server
    assert server['X-Setup-CommandLine'] == 'C:\\\\TAVREL\\\\bin\\\\tavrel.exe', server
    panel = desktop_entry(s, 'tavrel-control-panel.desktop')
    assert panel['Name'] == 'Tavrel Control Panel'
    assert panel['Exec'] == os.path.join(s.drive_c, 'TAVREL', 'bin', 'tcontrol.exe'), panel
    assert run.err == '', 'unexpected messages: ' + run.err


@case
def install_on_another_drive(s):
    run = s.run(STRAIGHT + ['300 CONTINUE E:\\WEB'])
    run.expect_status(0)
    check_files(s, os.path.join(s.drive_e, 'WEB'))
    keys = check_config(run, 'E:\\WEB\\', 'www.corv.test', 'admin@corv.test',
                        'E:\\WEB\\bin\\vesk.exe %1')
    assert ('AccessLog', 'sz', 'E:\\WEB\\log\\access.log') in keys[(CV + '\\Logging').upper()][1]


@case
def destination_with_a_blank(s):
    run = s.run(STRAIGHT + ['300 CONTINUE C:\\My Web'])
    run.expect_status(0)
    check_files(s, os.path.join(s.drive_c, 'My Web'))
    check_config(run, 'C:\\My Web\\', 'www.corv.test', 'admin@corv.test',
                 '"C:\\My Web\\bin\\vesk.exe" "%1"')
    server = desktop_entry(s, 'tavrel-www-server.desktop')
    assert server['X-Setup-CommandLine'] == '"C:\\\\My Web\\\\bin\\\\tavrel.exe"', server
    program = os.path.join(s.drive_c, 'My Web', 'bin', 'tavrel.exe')
    assert server['Exec'] == '"%s"' % program, server


@case
def back_from_destination(s):
    run = s.run(['100 CONTINUE', '500 CONTINUE first.corv.test', '1000 CONTINUE first@corv.test',
                 '300 BACK',
                 '500 BACK', '1000 CONTINUE second@corv.test', '300 CANCEL',
                 '500 CANCEL', '1000 CONTINUE third@corv.test', '300 CONTINUE'])
    run.expect_status(0)
    assert run.dialogs() == [100, 500, 1000, 300, 500, 1000, 300, 500, 1000, 300, 5000], run.dialogs()
    # Each time the questions come again they show their placeholders, not the earlier answers.
    assert run.out.count('Server name: www.example.com') == 3, run.out
    assert run.out.count('E-mail address: webmaster@example.com') == 3, run.out
    check_config(run, 'C:\\TAVREL\\', 'first.corv.test', 'third@corv.test',
                 'C:\\TAVREL\\bin\\vesk.exe %1')


@case
def refused_destinations(s):
    medium = s.medium_windows()
    refused = [
        medium,                                             # the medium itself
        medium.lower() + '\\.\\',                           # the same, another case, a "." name
        medium + '\\pages\\..',                             # the same through ".."
        medium + '\\sub',                                   # inside the medium
        '""',                                               # empty
        'C:\\bad|name',                                     # a character no file name holds
        'TAVREL',                                           # not a full path
        'Q:\\WEB',                                          # a drive that is not there
        # The longest derived path, D + "icons\\textfile.gif", must fit 255 bytes and a NUL.
        'C:\\' + 'a' * 234,
    ]
    answers = STRAIGHT[:]
    for text in refused:
        answers += ['300 CONTINUE ' + text, '6400 CONTINUE']
    answers += ['300 CONTINUE C:\\TAVREL']
    run = s.run(answers)
    run.expect_status(0)
    assert run.dialogs().count(6400) == len(refused), run.dialogs()
    assert os.path.isfile(os.path.join(s.drive_c, 'TAVREL', 'bin', 'vesk.exe'))
    assert not os.path.exists(os.path.join(s.medium, 'bin')), 'copied into the medium'
    assert not os.path.exists(os.path.join(s.medium, 'sub'))


@case
def longest_destination_that_fits(s):
    dest = 'C:\\' + 'a' * 233
    run = s.run(STRAIGHT + ['300 CONTINUE ' + dest])
    run.expect_status(0)
    assert 6400 not in run.dialogs(), run.dialogs()
    check_files(s, os.path.join(s.drive_c, 'a' * 233))


@case
def destination_inside_medium_through_a_drive(s):
    # Drive C: mapped onto the medium's own folder: C:\ is the medium.
    env_c = s.drive_c
    s.drive_c = s.medium
    run = s.run(STRAIGHT + ['300 CONTINUE C:\\', '6400 CONTINUE', '300 CONTINUE E:\\WEB'])
    s.drive_c = env_c
    run.expect_status(0)
    assert run.dialogs().count(6400) == 1, run.dialogs()
    assert not os.path.exists(os.path.join(s.medium, 'bin'))


@case
def exit_then_proceed(s):
    run = s.run(['100 EXIT', '200 CONTINUE', '100 CANCEL', '200 CANCEL', '100 CONTINUE',
                 '500 EXIT', '200 CONTINUE', '500 CONTINUE www.corv.test',
                 '1000 EXIT', '200 BACK', '200 CANCEL', '1000 CONTINUE admin@corv.test',
                 '300 EXIT', '200 CONTINUE', '300 CONTINUE'])
    run.expect_status(0)
    assert run.dialogs() == [100, 200, 100, 200, 100, 500, 200, 500, 1000, 200, 200, 1000,
                             300, 200, 300, 5000], run.dialogs()
    check_config(run, 'C:\\TAVREL\\', 'www.corv.test', 'admin@corv.test',
                 'C:\\TAVREL\\bin\\vesk.exe %1')


@case
def quit_changes_nothing(s):
    run = s.run(['100 CONTINUE', '500 CONTINUE www.corv.test', '1000 EXIT', '200 EXIT'])
    run.expect_status(0)
    assert run.dialogs() == [100, 500, 1000, 200], run.dialogs()
    assert not os.path.exists(os.path.join(s.drive_c, 'TAVREL'))
    assert not os.path.exists(s.registry)
    assert not os.path.exists(os.path.join(s.share, 'applications'))


@case
def rerun_leaves_the_same_registry(s):
    os.makedirs(os.path.dirname(s.registry))
    old = 'HKEY_LOCAL_MACHINE\\Software\\CorvLabs\\CurrentVersion'
    with open(s.registry, 'w') as f:
        f.write('REGEDIT4\r\n\r\n'
                '[HKEY_LOCAL_MACHINE\\Software\\Other]\r\n"keep"="me"\r\n\r\n'
                '[%s\\Access]\r\n"x"="1"\r\n\r\n'
                '[%s\\Server]\r\n\r\n'
                '[%s\\Mapping\\URLToPath]\r\n\r\n'
                '[%s\\Mapping\\Custom]\r\n"mine"=dword:00000007\r\n\r\n' % (old, old, old, old))
    answers = STRAIGHT + ['300 CONTINUE']
    run = s.run(answers)
    run.expect_status(0)
    first = run.registry_text()
    keys, _ = parse_reg(first)
    for gone in ('\\Access', '\\Server', '\\Mapping\\URLToPath'):
        assert (old + gone).upper() not in keys, 'old key left: ' + gone
    # A key that still holds others stays, and so does everything the writer does not name.
    for kept in (old, old + '\\Mapping', old + '\\Mapping\\Custom', 'HKEY_LOCAL_MACHINE\\Software\\Other'):
        assert kept.upper() in keys, 'key removed: ' + kept
    assert keys[(old + '\\Mapping\\Custom').upper()][1] == [dword('mine', 7)]
    check_config(run, 'C:\\TAVREL\\', 'www.corv.test', 'admin@corv.test',
                 'C:\\TAVREL\\bin\\vesk.exe %1')
    # A second install repairs a damaged copy and keeps a file of the user's.
    dest = os.path.join(s.drive_c, 'TAVREL')
    with open(os.path.join(dest, 'pages', 'default.htm'), 'w') as f:
        f.write('damaged')
    with open(os.path.join(dest, 'pages', 'mine.htm'), 'w') as f:
        f.write('mine')
    run = s.run(answers)
    run.expect_status(0)
    assert run.registry_text() == first, 'the second run changed the registry'
    check_files(s, dest)
    assert read(os.path.join(dest, 'pages', 'mine.htm')) == b'mine'


@case
def copy_failure_takes_the_fatal_path(s):
    os.remove(os.path.join(s.medium, 'pages', 'tavrel.htm'))
    run = s.run(STRAIGHT + ['300 CONTINUE', '400 BACK', '400 CONTINUE'])
    run.expect_status(1)
    assert run.dialogs() == [100, 500, 1000, 300, 400, 400], run.dialogs()
    assert 'pages\\tavrel.htm' in run.err, run.err
    # Every source is checked first: nothing was copied, nothing configured.
    assert not os.path.exists(os.path.join(s.drive_c, 'TAVREL'))
    assert not os.path.exists(s.registry)


@case
def failure_inside_the_notice(s):
    os.remove(os.path.join(s.medium, 'pages', 'tavrel.htm'))
    run = s.run(STRAIGHT + ['300 CONTINUE'])
    run.expect_status(1)
    assert run.dialogs() == [100, 500, 1000, 300, 400], run.dialogs()
    assert 'no answer for dialog 400' in run.err, run.err


@case
def text_too_long_for_its_buffer(s):
    run = s.run(STRAIGHT + ['300 CONTINUE C:\\' + 'b' * 260, '400 CONTINUE'])
    run.expect_status(1)
    assert 'MS-Setup Error: Buffer Overflow' in run.err, run.err
    assert run.dialogs() == [100, 500, 1000, 300, 400], run.dialogs()


@case
def missing_inf(s):
    os.remove(os.path.join(s.medium, 'setup.inf'))
    run = s.run(['400 CONTINUE'])
    run.expect_status(1)
    assert 'setup.inf' in run.err, run.err
    assert run.dialogs() == [400], run.dialogs()


@case
def malformed_inf(s):
    with open(os.path.join(s.medium, 'setup.inf'), 'a') as f:
        f.write('\n[Broken\n')
    run = s.run(['400 CONTINUE'])
    run.expect_status(1)
    assert re.search(r'setup\.inf.*line \d+: a section header', run.err), run.err


@case
def registry_library_missing(s):
    # The program alone, without the registry library beside it.
    folder = os.path.join(s.root, 'bin')
    os.makedirs(folder)
    shutil.copy2(ARGS.setup, folder)
    for name in os.listdir(os.path.dirname(ARGS.setup)):
        if name.lower() == 'odbccp32.dll':
            shutil.copy2(os.path.join(os.path.dirname(ARGS.setup), name), folder)
    s.setup = os.path.join(folder, os.path.basename(ARGS.setup))
    run = s.run(STRAIGHT + ['300 CONTINUE'])
    run.expect_status(2)
    assert run.dialogs() == [], 'a dialog was shown: %r' % run.dialogs()
    assert 'ADVAPI32.DLL' in run.err, run.err


@case
def registry_file_malformed(s):
    os.makedirs(os.path.dirname(s.registry))
    text = 'REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n"a"=dword:xyz\r\n'
    with open(s.registry, 'w') as f:
        f.write(text)
    run = s.run(STRAIGHT + ['300 CONTINUE'])
    run.expect_status(2)
    assert 'line 4' in run.err, run.err
    assert read(s.registry).decode() == text, 'the registry file was changed'


@case
def bad_response_file(s):
    run = s.run(['100 PROCEED'])
    run.expect_status(3)
    assert 'line 1: the event must be' in run.err, run.err
    run = s.run([], args=['/X'])
    run.expect_status(3)
    assert 'unknown argument' in run.err, run.err


@case
def answers_out_of_step(s):
    run = s.run(['100 CONTINUE', '300 CONTINUE', '400 CONTINUE'])
    run.expect_status(1)
    assert 'line 2 answers dialog 300, but dialog 500 is showing' in run.err, run.err


@case
def second_setup_at_once(s):
    os.makedirs(os.path.dirname(s.registry))
    with open(s.registry + '.lck', 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        run = s.run(STRAIGHT + ['300 CONTINUE'])
    run.expect_status(3)
    assert 'another setup is running' in run.err, run.err
    assert run.dialogs() == []


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument('--setup', required=True)
    parser.add_argument('--vesk', default='')
    parser.add_argument('--medium', required=True)
    parser.add_argument('--keep', action='store_true', help='keep the scratch folders')
    parser.add_argument('cases', nargs='*')
    ARGS = parser.parse_args()
    ARGS.setup = os.path.abspath(ARGS.setup)
    passed = failed = 0
    for fn in CASES:
        if ARGS.cases and fn.__name__ not in ARGS.cases:
            continue
        scratch = Scratch()
        try:
            fn(scratch)
            passed += 1
        except Exception:
            failed += 1
            print('FAILED %s (scratch %s)' % (fn.__name__, scratch.root))
            traceback.print_exc(file=sys.stdout)
        finally:
            scratch.cleanup()
    print('%d passed, %d failed' % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
