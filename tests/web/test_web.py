#!/usr/bin/python3
"""Drives the web page in headless Chromium and holds what it offers against pelmox-cli.

Each input goes through the page (chosen as a file, or typed into the notes box) and through the
native pelmox-cli in a folder of its own under the same file name; the page's account must be
the CLI's output, its result code the CLI's exit status, and its download the CLI's file, name
and bytes, outside the 21-byte time-stamped label. The page is served from 127.0.0.1 by a
server that this script starts and stops; then the page must load from its kept copy with the
server gone. Ends with "N passed, N failed" and a non-zero status on any failure.
"""
import argparse
import functools
import gzip
import http.server
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from urllib.parse import urlsplit

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

LABEL = re.compile(rb'pelmox:\d{14}')
STAMP = re.compile(rb'\d{14}')
LABEL_SIZE = 21
WAIT_SECONDS = 30
RUNS = 20
# What the page's account calls the notes typed into it.
TYPED_NOTES = 'your typed notes'
PHONE = (390, 844)


# ------------------------------------------------------------------ the inputs

def big_input():
    """A text of about 64 KiB in many cards: the largest input, timed in the page."""
    lines = [b'notes\\big', b'Many cards, to time a large conversion.']
    card = 0
    while sum(len(line) + 2 for line in lines) < 64 * 1024 - 200:
        card += 1
        lines.append(b'= Card %d' % card)
        lines.append(b'Card %d' % card)
        lines.append(b'v = v0 + a*t, s = v0*t + a*t^2/2, and more text to fill the card.')
    return b'\r\n'.join(lines) + b'\r\n'


def cases(examples, cli):
    """(what, file name, bytes, model, encoding, how): how is 'file', 'drop' or 'notes'."""
    def example(name):
        with open(os.path.join(examples, name), 'rb') as f:
            return f.read()

    # Windows-1252 bytes that are valid UTF-8 nowhere: forced, they must read as 1252.
    cp1252 = (b'notes\\caf\xe9\r\nPrices in \x80.\r\n= Caf\xe9\r\nCaf\xe9 cr\xe8me\r\n'
              b'x \xbb y, r\xb2\r\n')
    notes = 'physics\\wellen\nTippen geht auch.\n= Wellen\nWellen\nλ = c/f, E = h·f\n'
    rows = [
        ('example shopping, Voyage 200', 'shopping.txt', example('shopping.txt'), 'v200', 'auto',
         'file'),
        ('example formulas, TI-92 Plus', 'formulas.txt', example('formulas.txt'), 'ti92plus',
         'auto', 'file'),
        ('example mechanik, Voyage 200', 'mechanik-utf8.txt', example('mechanik-utf8.txt'),
         'v200', 'auto', 'file'),
        ('example Markdown notes, Voyage 200', 'kinematik.md', example('kinematik.md'), 'v200',
         'auto', 'file'),
        ('UTF-8 note for the TI-89', 'mechanik-utf8.txt', example('mechanik-utf8.txt'), 'ti89',
         'utf-8', 'file'),
        ('forced Windows-1252 for the TI-92 Plus', 'cafe.txt', cp1252, 'ti92plus',
         'windows-1252', 'file'),
        ('failing: blank name line', 'blank.txt', b'\r\n= Card\r\ntext\r\n', 'v200', 'auto',
         'file'),
        ('failing: a character the calculator lacks', 'han.txt',
         'notes\\han\n= Card\nab \u4e2d\n'.encode(), 'ti89', 'utf-8', 'file'),
        ('failing: not UTF-8 after all, with advice', 'mixed.txt',
         'notes\\mixed\n= Card\nK\u00e4se\n'.encode() + b'caf\xe9\n', 'v200', 'auto', 'file'),
        ('failing: a damaged NoteFolio file', 'damaged.v2y', b'**TI92P*\x01\x00' + bytes(80),
         'v200', 'auto', 'file'),
        ('name clash: the input has its output\'s name', 'notes.shopping.v2y',
         example('shopping.txt'), 'v200', 'auto', 'file'),
        ('example shopping dropped on the page, TI-89', 'shopping.txt', example('shopping.txt'),
         'ti89', 'auto', 'drop'),
        ('typed notes for the TI-89', TYPED_NOTES, notes.encode(), 'ti89', 'utf-8', 'notes'),
        ('largest input, Voyage 200', 'big.txt', big_input(), 'v200', 'auto', 'file'),
    ]
    # NoteFolio files to read back: the one kept with the tests, and one the CLI writes for
    # the TI-89 from an example.
    with open(os.path.join(os.path.dirname(examples), 'tests', 'data', 'shopping.v2y'),
              'rb') as f:
        rows.append(('read back shopping.v2y', 'shopping.v2y', f.read(), 'v200', 'auto', 'file'))
    _, _, name, ti89 = run_cli(cli, 'formulas.txt', example('formulas.txt'), 'ti89', 'auto')
    rows.append(('read back a TI-89 file', name, ti89, 'ti89', 'auto', 'file'))
    return rows


def run_cli(cli, name, data, model, encoding, extra=()):
    """(exit status, standard output, output file name or None, output bytes or None)."""
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        done = subprocess.run([cli, '--model=' + model, '--encoding=' + encoding] + list(extra) +
                              [name],
                              cwd=folder, stdout=subprocess.PIPE, check=False)
        made = [n for n in os.listdir(folder) if n != name]
        if not made:
            return done.returncode, done.stdout, None, None
        with open(os.path.join(folder, made[0]), 'rb') as f:
            return done.returncode, done.stdout, made[0], f.read()
    finally:
        shutil.rmtree(folder)


def run_cli_parts(cli, name, data, model, extra=()):
    """(exit status, standard output, [(file name, bytes)]) for a run that may write several
    files: in the order its account names the parts (\"Part K => name\"), where it names any."""
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        done = subprocess.run([cli, '--model=' + model] + list(extra) + [name], cwd=folder,
                              stdout=subprocess.PIPE, check=False)
        named = [n.decode() for n in re.findall(rb'^Part \d+ => (.+)$', done.stdout, re.M)]
        made = sorted(n for n in os.listdir(folder) if n != name)
        if set(named) != set(made):
            raise AssertionError('pelmox-cli names %s and wrote %s' % (named, made))
        files = []
        for made_name in named or made:
            with open(os.path.join(folder, made_name), 'rb') as f:
                files.append((made_name, f.read()))
        return done.returncode, done.stdout, files
    finally:
        shutil.rmtree(folder)


def run_cli_group(cli, files, model, group, extra=()):
    """(exit status, standard output, group file name or None, its bytes or None) for
    pelmox-cli --group=GROUP over the files [(name, bytes)], in that order."""
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        for name, data in files:
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
        done = subprocess.run([cli, '--model=' + model, '--group=' + group] + list(extra) +
                              [name for name, _ in files],
                              cwd=folder, stdout=subprocess.PIPE, check=False)
        made = [n for n in os.listdir(folder) if n not in [name for name, _ in files]]
        if len(made) > 1:
            raise AssertionError('pelmox-cli --group wrote %s' % made)
        if not made:
            return done.returncode, done.stdout, None, None
        with open(os.path.join(folder, made[0]), 'rb') as f:
            return done.returncode, done.stdout, made[0], f.read()
    finally:
        shutil.rmtree(folder)


def run_cli_texts(cli, name, data):
    """(exit status, standard output, [(file name, bytes)]) for pelmox-cli --to-text of one
    file, the texts in the order its account reads them (\"Reading FILE => text\")."""
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)
        done = subprocess.run([cli, '--to-text', name], cwd=folder, stdout=subprocess.PIPE,
                              check=False)
        named = [n.decode() for n in re.findall(rb'^Reading .* => (.+)$', done.stdout, re.M)]
        made = sorted(n for n in os.listdir(folder) if n != name)
        if sorted(named) != made:
            raise AssertionError('pelmox-cli names %s and wrote %s' % (named, made))
        files = []
        for made_name in named:
            with open(os.path.join(folder, made_name), 'rb') as f:
                files.append((made_name, f.read()))
        return done.returncode, done.stdout, files
    finally:
        shutil.rmtree(folder)


def many_cards(cards, filler=b''):
    """A note of the given number of cards, each with a line of filler after its title."""
    lines = [b'physik\\mechanik', b'More cards than one document holds.']
    for card in range(1, cards + 1):
        lines += [b'= Card %d' % card, b'Card %d' % card, filler]
    return b'\n'.join(lines) + b'\n'


def native_milliseconds(cli, data, files=20):
    """Milliseconds per conversion of data by one pelmox-cli run over many copies of it."""
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        names = []
        for i in range(files):
            # Each copy names its own variable, so that no output's name is taken.
            names.append('big%d.txt' % i)
            with open(os.path.join(folder, names[-1]), 'wb') as f:
                f.write(data.replace(b'notes\\big', b'notes\\big%d' % i, 1))
        best = None
        for _ in range(3):
            for made in [n for n in os.listdir(folder) if n not in names]:
                os.remove(os.path.join(folder, made))
            started = time.perf_counter()
            subprocess.run([cli] + names, cwd=folder, stdout=subprocess.DEVNULL, check=True)
            took = time.perf_counter() - started
            best = took if best is None else min(best, took)
        return best * 1000 / files
    finally:
        shutil.rmtree(folder)


def first_difference(page, cli):
    """None when the files agree outside the label, else a message with the first offset."""
    page_labels = [m.start() for m in LABEL.finditer(page)]
    cli_labels = [m.start() for m in LABEL.finditer(cli)]
    if page_labels != cli_labels:
        return 'labels at %s in the page, %s from the CLI' % (page_labels, cli_labels)
    for start in cli_labels:
        page = page[:start] + b'#' * LABEL_SIZE + page[start + LABEL_SIZE:]
        cli = cli[:start] + b'#' * LABEL_SIZE + cli[start + LABEL_SIZE:]
    if page == cli:
        return None
    offset = next((i for i, (a, b) in enumerate(zip(page, cli)) if a != b), min(len(page),
                                                                                len(cli)))
    return 'first difference at offset %d (page %d bytes, CLI %d bytes)' % (offset, len(page),
                                                                           len(cli))


# ------------------------------------------------------------------ the server

class Site:
    """The site served from 127.0.0.1 on a free port, with every path asked for recorded."""

    def __init__(self, root):
        self.paths = []

        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                                  **{'.wasm': 'application/wasm',
                                     '.webmanifest': 'application/manifest+json'})

            def log_message(self, *args):
                site.paths.append(self.path)

            # Compressed as a static host would send it, so that the page's own timing tells
            # what a first visit transfers.
            def do_GET(self):
                path = self.translate_path(self.path)
                if os.path.isdir(path):
                    path = os.path.join(path, 'index.html')
                if 'gzip' not in self.headers.get('Accept-Encoding', '') or \
                        not os.path.isfile(path):
                    super().do_GET()
                    return
                with open(path, 'rb') as f:
                    body = gzip.compress(f.read())
                self.send_response(200)
                self.send_header('Content-Type', self.guess_type(path))
                self.send_header('Content-Encoding', 'gzip')
                self.send_header('Content-Length', str(len(body)))
                self.end_headers()
                self.wfile.write(body)

        self.server = http.server.ThreadingHTTPServer(
            ('127.0.0.1', 0), functools.partial(Handler, directory=root))
        self.port = self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.server.shutdown()
        self.server.server_close()
        self.thread.join()

    def answers(self):
        try:
            socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
            return True
        except OSError:
            return False


# ------------------------------------------------------------------ the browser

def start_browser(profile):
    options = Options()
    options.binary_location = '/usr/bin/chromium'
    for flag in ('--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                 '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync', '--disable-dev-shm-usage',
                 '--window-size=1000,1300', '--user-data-dir=' + profile,
                 # Nothing this test starts may reach past this machine.
                 '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'):
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'browser': 'ALL', 'performance': 'ALL'})
    return webdriver.Chrome(service=Service('/usr/bin/chromedriver'), options=options)


class Page:
    def __init__(self, driver):
        self.driver = driver

    def load(self, url):
        self.driver.get(url)
        return self.wait_ready()

    def wait_ready(self):
        WebDriverWait(self.driver, WAIT_SECONDS).until(
            lambda d: d.find_element(By.TAG_NAME, 'html').get_attribute('data-ready-ms'))
        return float(self.driver.find_element(By.TAG_NAME, 'html').get_attribute('data-ready-ms'))

    def runs(self):
        return int(self.driver.find_element(By.ID, 'account').get_attribute('data-runs') or 0)

    def choose(self, checkbox, wanted):
        box = self.driver.find_element(By.ID, checkbox)
        if box.is_selected() != wanted:
            box.click()

    def choose_kind(self, kind):
        """Chooses the kind of document, and waits for the conversion it starts, if any."""
        chosen = Select(self.driver.find_element(By.ID, 'kind'))
        if chosen.first_selected_option.get_attribute('value') != kind:
            chosen.select_by_value(kind)

    def convert(self, folder, name, data, model, encoding, how, keep_folder=False,
                replace_missing=False, split=False, kind='notefolio'):
        """(result, account, download name or None, download bytes or None, milliseconds)."""
        d = self.driver
        Select(d.find_element(By.ID, 'model')).select_by_value(model)
        self.choose_kind(kind)
        if how != 'notes':
            Select(d.find_element(By.ID, 'encoding')).select_by_value(encoding)
        self.choose('keep-folder', keep_folder)
        self.choose('replace-missing', replace_missing)
        self.choose('split', split)
        before = self.runs()
        if how == 'file':
            path = os.path.join(folder, name)
            with open(path, 'wb') as f:
                f.write(data)
            d.find_element(By.ID, 'file').send_keys(path)
        elif how == 'drop':
            # A file dropped on the page, as a file manager drops it.
            d.execute_script(
                'const dropped = new DataTransfer();'
                'dropped.items.add(new File([new Uint8Array(arguments[1])], arguments[0]));'
                'document.getElementById("drop").dispatchEvent('
                '    new DragEvent("drop", {dataTransfer: dropped, bubbles: true}));',
                name, list(data))
        else:
            d.execute_script('document.getElementById("notes").value = arguments[0];',
                             data.decode())
            d.find_element(By.ID, 'convert-notes').click()
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: self.runs() > before)
        return self.outcome()

    def convert_group(self, folder, files, model, how, group_name='', keep_folder=False,
                      split=False, kind='notefolio'):
        """Several files [(name, bytes)] chosen at once (how 'file') or dropped together
        ('drop'), with the group's name typed into its box; answers as convert() does."""
        d = self.driver
        Select(d.find_element(By.ID, 'model')).select_by_value(model)
        Select(d.find_element(By.ID, 'encoding')).select_by_value('auto')
        self.choose_kind(kind)
        self.choose('keep-folder', keep_folder)
        self.choose('replace-missing', False)
        self.choose('split', split)
        d.execute_script('document.getElementById("group-name").value = arguments[0];'
                         'document.getElementById("group-name").dispatchEvent('
                         '    new Event("input"));', group_name)
        before = self.runs()
        if how == 'file':
            paths = []
            for name, data in files:
                paths.append(os.path.join(folder, name))
                with open(paths[-1], 'wb') as f:
                    f.write(data)
            d.find_element(By.ID, 'file').send_keys('\n'.join(paths))
        else:
            d.execute_script(
                'const dropped = new DataTransfer();'
                'for (const [name, bytes] of arguments[0]) {'
                '  dropped.items.add(new File([new Uint8Array(bytes)], name));'
                '}'
                'document.getElementById("drop").dispatchEvent('
                '    new DragEvent("drop", {dataTransfer: dropped, bubbles: true}));',
                [[name, list(data)] for name, data in files])
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: self.runs() > before)
        return self.outcome()

    def parts(self):
        """[(name, bytes)] of every link the last conversion's split download list offers."""
        got = self.driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'const list = document.getElementById("downloads");'
            'if (list.hidden) { done([]); return; }'
            'Promise.all([...list.querySelectorAll("a")].map((a) => fetch(a.href)'
            '    .then((r) => r.arrayBuffer())'
            '    .then((b) => [a.download, a.textContent, Array.from(new Uint8Array(b))])))'
            '  .then(done).catch((e) => done("failed: " + e));')
        if isinstance(got, str):
            raise AssertionError(got)
        for name, text, _ in got:
            if text != 'Download ' + name:
                raise AssertionError('the link to %s reads %r' % (name, text))
        return [(name, bytes(data)) for name, _, data in got]

    def outcome(self):
        """The last conversion's answer, as convert() gives it."""
        d = self.driver
        account = d.find_element(By.ID, 'account')
        text = d.execute_script('return arguments[0].textContent;', account)
        result = int(account.get_attribute('data-result'))
        ms = float(account.get_attribute('data-ms'))
        link = d.find_element(By.ID, 'download')
        if not link.is_displayed() and not link.get_attribute('href'):
            return result, text, None, None, ms
        got = d.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'fetch(document.getElementById("download").href)'
            '  .then((r) => r.arrayBuffer())'
            '  .then((b) => done(Array.from(new Uint8Array(b))))'
            '  .catch((e) => done("failed: " + e));')
        if isinstance(got, str):
            raise AssertionError(got)
        return result, text, link.get_attribute('download'), bytes(got), ms


# ------------------------------------------------------------------ the choices and the workshop

def cli_options(cli):
    """The options pelmox-cli's --help names."""
    done = subprocess.run([cli, '--help'], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          check=False)
    return set(re.findall(r'--[a-z][a-z-]+', done.stdout.decode(errors='replace')))


def check_choices(page, tally, uploads, cli, examples):
    """The choices beyond the calculator and the encoding, each against pelmox-cli; a changed
    choice converts the loaded file again, so that the download follows what is shown."""
    d = page.driver
    kinds = [d.find_element(By.ID, i).get_attribute('type') for i in ('keep-folder',
                                                                      'replace-missing')]
    tally.check('the new choices are checkboxes',
                None if kinds == ['checkbox', 'checkbox'] else 'types %s' % kinds)
    with open(os.path.join(examples, 'shopping.txt'), 'rb') as f:
        shopping = f.read()
    utf16 = 'notes\\wellen\r\n= Wellen\r\nWellen\r\n\u03bb = c/f\r\n'.encode('utf-16')
    rows = [
        ('keep-folder: the folder named on the first line', 'shopping.txt', shopping, 'v200',
         'auto', True, False, ['--keep-folder']),
        ('UTF-16 chosen for a UTF-16 file', 'wellen.txt', utf16, 'ti89', 'utf-16', False, False,
         []),
    ]
    if '--replace-missing' in cli_options(cli):
        rows.append(('replace-missing: stand-ins for what the calculator lacks', 'euro.txt',
                     'notes\\euro\n= Euro\nEuro\n5 \u20ac\n'.encode(), 'ti89', 'utf-8', False,
                     True, ['--replace-missing']))
    for what, name, data, model, encoding, keep, replace, extra in rows:
        answer = page.convert(uploads, name, data, model, encoding, 'file', keep, replace)
        tally.check(what, compare(answer, run_cli(cli, name, data, model, encoding, extra)))

    # With shopping.txt loaded (folder kept): each choice that changes converts it again.
    page.convert(uploads, 'shopping.txt', shopping, 'v200', 'auto', 'file', True, False)
    before = page.runs()
    page.choose('keep-folder', False)
    answer = page.outcome()
    problem = compare(answer, run_cli(cli, 'shopping.txt', shopping, 'v200', 'auto'))
    if page.runs() != before + 1:
        problem = 'the runs went from %d to %d' % (before, page.runs())
    tally.check('a changed choice converts the loaded file again', problem)
    before = page.runs()
    Select(d.find_element(By.ID, 'model')).select_by_value('ti89')
    answer = page.outcome()
    tally.check('a changed calculator converts the loaded file again',
                compare(answer, run_cli(cli, 'shopping.txt', shopping, 'ti89', 'auto'))
                or (None if page.runs() == before + 1 else 'no new run'))
    before = page.runs()
    page.choose('replace-missing', True)
    page.choose('replace-missing', False)
    tally.check('replace-missing converts the loaded file again',
                None if page.runs() == before + 2 else 'runs %d, then %d' % (before,
                                                                             page.runs()))


def check_split(page, tally, uploads, cli, origin):
    """The split choice: a checkbox, remembered; big notes become the very documents that
    pelmox-cli --split writes, one download each; the room says how many documents typed notes
    become instead of a meter past its end."""
    d = page.driver
    kind = d.find_element(By.ID, 'split').get_attribute('type')
    tally.check('#split is a checkbox', None if kind == 'checkbox' else 'type %r' % kind)
    page.choose('split', True)
    page.load(origin + '/')
    tally.check('the split choice is remembered after a reload',
                None if d.find_element(By.ID, 'split').is_selected() else 'not ticked')

    rows = [
        ('300 cards', 'mechanik.txt', many_cards(300)),
        ('past 65,523 bytes in 120 cards', 'lang.txt', many_cards(120, b'x' * 600)),
    ]
    for what, name, data in rows:
        result, account, link, _, _ = page.convert(uploads, name, data, 'ti89', 'auto', 'file',
                                                   split=True)
        parts = page.parts()
        status, stdout, cli_parts = run_cli_parts(cli, name, data, 'ti89', ['--split'])
        stdout = as_the_page_says(stdout)
        problem = None
        if (result, status) != (0, 0):
            problem = 'result %d in the page, exit status %d from the CLI' % (result, status)
        elif masked(account.encode()) != masked(stdout):
            problem = 'account differs:\n--- page\n%s\n--- CLI\n%s' % (account, stdout.decode())
        elif len(cli_parts) < 2:
            problem = 'the CLI wrote %d file(s)' % len(cli_parts)
        elif link is not None:
            problem = 'a single download (%s) beside the parts' % link
        elif [n for n, _ in parts] != [n for n, _ in cli_parts]:
            problem = 'the page offers %s, the CLI wrote %s' % ([n for n, _ in parts],
                                                             [n for n, _ in cli_parts])
        else:
            for (part_name, page_bytes), (_, cli_bytes) in zip(parts, cli_parts):
                differs = first_difference(page_bytes, cli_bytes)
                if differs:
                    problem = '%s: %s' % (part_name, differs)
                    break
        tally.check('split, %s: every part is pelmox-cli --split\'s' % what, problem)
        status_text = d.find_element(By.ID, 'status').text
        tally.check('split, %s: the status counts the documents' % what,
                    None if 'the notes became %d documents' % len(cli_parts) in status_text
                    else 'the status says %r' % status_text)

    # Notes that fit one document are written as before, with one download.
    answer = page.convert(uploads, 'drei.txt', many_cards(3), 'ti89', 'auto', 'file',
                          split=True)
    problem = compare(answer, run_cli(cli, 'drei.txt', many_cards(3), 'ti89', 'auto',
                                      ['--split']))
    if problem is None and page.parts():
        problem = 'the split download list still shows'
    tally.check('split, notes that fit: one download, as the CLI writes', problem)

    # The room, for typed notes past one document's room: the documents, no meter past its end.
    def choose_and_wait(wanted):
        # A changed choice checks the notes again; its check must be over before the next.
        before = checks(d)
        if d.find_element(By.ID, 'split').is_selected() != wanted:
            page.choose('split', wanted)
            WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before)

    def room():
        return d.execute_script(
            'const shown = (id) => !document.getElementById(id).hidden;'
            'return [shown("room-documents"), document.getElementById("room-documents")'
            '    .textContent, shown("room-bytes-meter"), shown("room-cards-meter")];')
    for what, _, data in rows:
        text = data.decode()
        _, stdout, cli_parts = run_cli_parts(cli, TYPED_NOTES, data, 'ti89', ['--split'])
        choose_and_wait(True)
        type_notes(d, text)
        shown, says, bytes_meter, cards_meter = room()
        problem = None
        if not shown or 'become %d documents' % len(cli_parts) not in says:
            problem = 'the room says %r (shown: %s)' % (says, shown)
        elif bytes_meter or cards_meter:
            problem = 'a meter still shows'
        tally.check('split, %s typed: the room says how many documents' % what, problem)
        choose_and_wait(False)
        shown = room()[0]
        tally.check('without the split choice, %s typed: no documents counted' % what,
                    None if not shown else 'the room says %r' % room()[1])
    type_notes(d, '')


def check_kind(page, tally, uploads, cli, origin, examples):
    """The kind of document: a select of NoteFolio and Text Editor documents, remembered; a
    Text Editor document is the very TEXT variable that pelmox-cli --kind=text writes, and a
    changed kind converts the loaded file again."""
    d = page.driver
    kind = d.find_element(By.ID, 'kind')
    values = [o.get_attribute('value') for o in Select(kind).options]
    label = d.execute_script('return arguments[0].labels[0].textContent;', kind)
    problem = None
    if kind.tag_name != 'select' or values != ['notefolio', 'text']:
        problem = '#kind is a %s of %s' % (kind.tag_name, values)
    elif 'Kind of document' not in label:
        problem = 'labelled %r' % label
    tally.check('#kind is a select of notefolio and text, labelled', problem)

    def example(name):
        with open(os.path.join(examples, name), 'rb') as f:
            return f.read()
    shopping = example('shopping.txt')
    rows = [
        ('Text Editor document, TI-89', 'formulas.txt', example('formulas.txt'), 'ti89', 'file',
         []),
        ('Text Editor document, Voyage 200, folder kept', 'shopping.txt', shopping, 'v200',
         'drop', ['--keep-folder']),
        ('Text Editor document of Markdown notes, TI-92 Plus', 'kinematik.md',
         example('kinematik.md'), 'ti92plus', 'file', []),
    ]
    for what, name, data, model, how, extra in rows:
        answer = page.convert(uploads, name, data, model, 'auto', how,
                              keep_folder='--keep-folder' in extra, kind='text')
        tally.check(what + ': pelmox-cli --kind=text\'s',
                    compare(answer, run_cli(cli, name, data, model, 'auto',
                                            ['--kind=text'] + extra)))
        # The calculator's name reads the extension of the file it gets.
        label = Select(d.find_element(By.ID, 'model')).first_selected_option.text
        wanted = '(%s)' % os.path.splitext(answer[2] or '')[1]
        tally.check(what + ': the calculator reads %s' % wanted,
                    None if answer[2] and label.endswith(wanted) else 'it reads %r' % label)

    # Remembered over a reload; then a changed kind converts the loaded file again.
    page.load(origin + '/')
    chosen = Select(d.find_element(By.ID, 'kind')).first_selected_option.get_attribute('value')
    tally.check('the kind is remembered after a reload',
                None if chosen == 'text' else 'the kind is %r' % chosen)
    page.convert(uploads, 'shopping.txt', shopping, 'ti89', 'auto', 'file', kind='notefolio')
    before = page.runs()
    page.choose_kind('text')
    answer = page.outcome()
    tally.check('a changed kind converts the loaded file again',
                compare(answer, run_cli(cli, 'shopping.txt', shopping, 'ti89', 'auto',
                                        ['--kind=text']))
                or (None if page.runs() == before + 1 else 'no new run'))
    page.choose_kind('notefolio')
    label = Select(d.find_element(By.ID, 'model')).first_selected_option.text
    tally.check('back to NoteFolio documents, the calculator reads (.89y)',
                None if label.endswith('(.89y)') else 'it reads %r' % label)

    # A Text Editor document counts pages, not cards: the room measures no card limit for it.
    def cards_meter_after(chosen):
        before = checks(d)
        page.choose_kind(chosen)
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before)
        return d.execute_script('return !document.getElementById("room-cards-meter").hidden;')
    type_notes(d, 'notes\\lists\n=\nMilk\n')
    shown = (cards_meter_after('text'), cards_meter_after('notefolio'))
    tally.check('the room measures no card limit for a Text Editor document',
                None if shown == (False, True) else
                'the card meter shows: %s for text, %s for notefolio' % shown)
    type_notes(d, '')


def check_groups(page, tally, uploads, cli, origin, examples):
    """Several files at once become one group file, the very one pelmox-cli --group=NAME
    writes outside the labels, named from #group-name; a group file read back gives the texts
    pelmox-cli --to-text writes. Answers [(name, bytes)] of the groups read back, for the checks
    that follow."""
    d = page.driver
    multiple = d.find_element(By.ID, 'file').get_attribute('multiple')
    box = d.find_element(By.ID, 'group-name')
    label = d.execute_script('return arguments[0].labels[0].textContent;', box)
    problem = None
    if multiple is None:
        problem = '#file takes one file'
    elif (box.tag_name, box.get_attribute('type')) != ('input', 'text'):
        problem = '#group-name is a %s of type %s' % (box.tag_name, box.get_attribute('type'))
    elif 'Group name' not in label:
        problem = '#group-name is labelled %r' % label
    tally.check('#file takes several files, #group-name is a text box', problem)

    def example(name):
        with open(os.path.join(examples, name), 'rb') as f:
            return f.read()
    three = [('shopping.txt', example('shopping.txt')), ('formulas.txt', example('formulas.txt')),
             ('kinematik.md', example('kinematik.md'))]
    clash = [('shopping.txt', example('shopping.txt')),
             ('shopping-copy.txt', example('shopping.txt'))]
    # (what, files, model, how, typed group name, the name pelmox-cli is given, keep folder,
    # split, kind)
    rows = [
        ('three files chosen, TI-89', three, 'ti89', 'file', 'kurs', 'kurs', False, False,
         'notefolio'),
        ('three files dropped, no name typed, folders kept', three, 'v200', 'drop', '', 'notes',
         True, False, 'notefolio'),
        ('big notes split and an example dropped', [('mechanik.txt', many_cards(300)),
                                                   ('formulas.txt', example('formulas.txt'))],
         'ti92plus', 'drop', 'physik', 'physik', False, True, 'notefolio'),
        ('Text Editor documents chosen', three[:2], 'ti89', 'file', 'texte', 'texte', False,
         False, 'text'),
        ('two files that give one variable', clash, 'v200', 'drop', 'kurs', 'kurs', False,
         False, 'notefolio'),
    ]
    kept = []
    for what, files, model, how, typed, group, keep, split, kind in rows:
        result, account, name, data, _ = page.convert_group(uploads, files, model, how, typed,
                                                            keep, split, kind)
        extra = (['--keep-folder'] if keep else []) + (['--split'] if split else []) + \
            (['--kind=text'] if kind == 'text' else [])
        status, stdout, cli_name, cli_data = run_cli_group(cli, files, model, group, extra)
        stdout = as_the_page_says(stdout)
        problem = None
        if result != status:
            problem = 'result %d in the page, exit status %d from the CLI' % (result, status)
        elif masked(account.encode()) != masked(stdout):
            problem = 'account differs:\n--- page\n%s\n--- CLI\n%s' % (account, stdout.decode())
        elif cli_name is None:
            problem = None if name is None else 'a failure offers %s' % name
        elif name != cli_name:
            problem = 'the group is named %r, the CLI wrote %r' % (name, cli_name)
        elif not LABEL.search(data):
            problem = 'no label in the group'
        else:
            # Every label masked, wherever the group holds one.
            problem = first_difference(data, cli_data)
        tally.check('group, %s: pelmox-cli --group=%s\'s' % (what, group), problem)
        if what.startswith(('three files chosen', 'Text Editor')):
            kept.append((name, data))

    # The name typed is remembered; a new name names the loaded group again.
    page.load(origin + '/')
    typed = d.find_element(By.ID, 'group-name').get_attribute('value')
    tally.check('the group name is remembered after a reload',
                None if typed == rows[-1][4] else 'the box holds %r' % typed)
    page.convert_group(uploads, three, 'ti89', 'file', 'kurs')
    before = page.runs()
    box = d.find_element(By.ID, 'group-name')
    box.clear()
    box.send_keys('semester', Keys.TAB)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
    name = page.outcome()[2]
    tally.check('a new group name names the loaded group again',
                None if name == 'semester.89g' else 'the download is %r' % name)

    # Read back: each text pelmox-cli --to-text writes, one download each, in its order.
    for group_name, group_bytes in kept:
        result, account, link, _, _ = page.convert(uploads, group_name, group_bytes, 'v200',
                                                   'auto', 'file')
        texts = page.parts()
        status, stdout, cli_texts = run_cli_texts(cli, group_name, group_bytes)
        problem = None
        if (result, status) != (0, 0):
            problem = 'result %d in the page, exit status %d from the CLI' % (result, status)
        elif masked(account.encode()) != masked(stdout):
            problem = 'account differs:\n--- page\n%s\n--- CLI\n%s' % (account, stdout.decode())
        elif link is not None:
            problem = 'a single download (%s) beside the texts' % link
        elif [n for n, _ in texts] != [n for n, _ in cli_texts] or len(texts) < 2:
            problem = 'the page offers %s, the CLI wrote %s' % ([n for n, _ in texts],
                                                             [n for n, _ in cli_texts])
        else:
            problem = next(('%s differs' % n for (n, a), (_, b) in zip(texts, cli_texts)
                            if a != b), None)
        tally.check('%s read back: each text pelmox-cli --to-text writes' % group_name, problem)
        status_text = d.find_element(By.ID, 'status').text
        wanted = 'the group gave %d texts' % len(cli_texts)
        tally.check('%s read back: the status counts the texts' % group_name,
                    None if wanted in status_text else 'the status says %r' % status_text)
    return kept


def check_group_problems(page, tally, uploads, examples):
    """In a group of several files each warning in the status, and the error of a group that
    fails, names the file it is about, where the account names it only in its Opening line."""
    d = page.driver
    with open(os.path.join(examples, 'shopping.txt'), 'rb') as f:
        shopping = f.read()
    warns = 'notes\\wellen\n= Wellen\nWellen\nx \u00bb y\n'.encode()
    fails = 'notes\\fehler\n= Fehler\nFehler\nab \u20ac cd\n'.encode()
    page.convert_group(uploads, [('a.txt', shopping), ('b.txt', warns)], 'ti89', 'drop', 'kurs')
    shown = [i.text for i in d.find_elements(By.CSS_SELECTOR, '#status .status-warnings li')]
    tally.check('group: a warning in the status names its file',
                None if len(shown) == 1 and shown[0].startswith('Warning: b.txt: Line 4, column 3: ')
                else 'the status lists %s' % shown)
    result = page.convert_group(uploads, [('a.txt', shopping), ('b.txt', warns),
                                          ('c.txt', fails)], 'ti89', 'drop', 'kurs')[0]
    said = d.find_element(By.ID, 'error').text
    tally.check('group: the error that fails it names its file',
                None if result != 0 and said.startswith('c.txt: Line 4, column 4: ')
                else 'result %d, the error line says %r' % (result, said))


def check_also_for(page, tally, uploads, cli, examples):
    """\"Also for\" other calculators: one run writes a file for each calculator chosen, each
    the very file pelmox-cli writes for that calculator, all offered for download."""
    d = page.driver
    boxes = {b.get_attribute('value'): b
             for b in d.find_elements(By.CSS_SELECTOR, '#also-for input[type=checkbox]')}
    label = d.execute_script('return document.querySelector("#also-for legend").textContent;')
    tally.check('"Also for" offers every calculator',
                None if sorted(boxes) == ['ti89', 'ti92plus', 'v200'] and 'Also for' in label
                else 'it offers %s, labelled %r' % (sorted(boxes), label))

    def also(models):
        for value, box in boxes.items():
            if box.is_displayed() and box.is_selected() != (value in models):
                box.click()
    with open(os.path.join(examples, 'formulas.txt'), 'rb') as f:
        formulas = f.read()
    typed = 'physics\\wellen\n= Wellen\nWellen\nx \u00bb y\n'
    rows = [('a file', 'formulas.txt', formulas, 'file', ['v200', 'ti92plus']),
            ('typed notes', TYPED_NOTES, typed.encode(), 'notes', ['v200'])]
    for what, name, data, how, others in rows:
        Select(d.find_element(By.ID, 'model')).select_by_value('ti89')
        hidden = boxes['ti89'].is_displayed()
        also(others)
        result, account, _, _, _ = page.convert(uploads, name, data, 'ti89',
                                                'utf-8' if how == 'notes' else 'auto', how)
        files = page.parts()
        wanted = []
        accounts = b''
        for chosen in ['ti89'] + others:
            status, stdout, cli_name, cli_data = run_cli(
                cli, name, data, chosen, 'utf-8' if how == 'notes' else 'auto')
            wanted.append((cli_name, cli_data))
            accounts += stdout
        problem = None
        if hidden:
            problem = 'the calculator chosen above is offered under "Also for" too'
        elif result != 0:
            problem = 'result %d' % result
        elif [n for n, _ in files] != [n for n, _ in wanted]:
            problem = 'the page offers %s, pelmox-cli wrote %s' % ([n for n, _ in files],
                                                                [n for n, _ in wanted])
        elif masked(account.encode()) != masked(as_the_page_says(accounts)):
            problem = 'the account is not pelmox-cli\'s for each calculator:\n%s' % account
        else:
            problem = next(('%s: %s' % (n, first_difference(a, b)) for (n, a), (_, b)
                            in zip(files, wanted) if first_difference(a, b)), None)
        tally.check('also for %s, %s: a file for each calculator, pelmox-cli\'s'
                    % ('+'.join(others), what), problem)
    status = d.find_element(By.ID, 'status').text
    tally.check('also for: the status counts the calculators',
                None if 'for 2 calculators' in status else 'the status says %r' % status)
    also([])


def check_read_back_as(page, tally, uploads, cli, examples):
    """\"Read back as\": Text or Markdown; Markdown asks the engine for NAME.md
    (the toMarkdown flag), which pelmox-cli writes for --to-markdown."""
    d = page.driver
    chosen = d.find_element(By.ID, 'read-back')
    values = [o.get_attribute('value') for o in Select(chosen).options]
    label = d.execute_script('return arguments[0].labels[0].textContent;', chosen)
    tally.check('"Read back as" is a select of text and markdown',
                None if values == ['text', 'markdown'] and 'Read back as' in label
                else 'a %s of %s, labelled %r' % (chosen.tag_name, values, label))
    with open(os.path.join(os.path.dirname(examples), 'tests', 'data', 'shopping.v2y'),
              'rb') as f:
        shopping = f.read()
    # Held against pelmox-cli --to-markdown once it writes NAME.md: until then (the engine's
    # Markdown read-back not yet in), the check says skip.
    folder = tempfile.mkdtemp(prefix='pelmox-web-cli-')
    try:
        with open(os.path.join(folder, 'shopping.v2y'), 'wb') as f:
            f.write(shopping)
        done = subprocess.run([cli, '--to-markdown', 'shopping.v2y'], cwd=folder,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        made = [n for n in os.listdir(folder) if n != 'shopping.v2y']
        data = None
        if made:
            with open(os.path.join(folder, made[0]), 'rb') as f:
                data = f.read()
        cli_answer = (done.returncode, done.stdout, made[0] if made else None, data)
    finally:
        shutil.rmtree(folder)
    if not (cli_answer[2] or '').endswith('.md'):
        print('skip read back as Markdown: pelmox-cli --to-markdown writes no NAME.md yet')
        return
    Select(chosen).select_by_value('markdown')
    try:
        answer = page.convert(uploads, 'shopping.v2y', shopping, 'v200', 'auto', 'file')
        problem = compare(answer, cli_answer)
        if problem is None and not (answer[2] or '').endswith('.md'):
            problem = 'the page offers %r' % answer[2]
        tally.check('read back as Markdown: pelmox-cli --to-markdown\'s', problem)
    finally:
        Select(chosen).select_by_value('text')


def check_mark_place(page, tally, where):
    """The first problem's mark lies on its line and column in the notes box, scrolled to the
    problem, wherever the box is scrolled and whatever its size: its middle within a few pixels
    of where the box shows that line and column, as the box's font, padding and line height
    place them."""
    d = page.driver
    lines = ['notes\\phys', '= Wellen', 'Wellen'] + ['line %d' % n for n in range(4, 41)]
    lines[29] = 'ab \u20ac cd'
    lines[33] = ''
    type_notes(d, '\n'.join(lines) + '\n')

    def measured(scroll):
        return d.execute_async_script(
            'const [scroll, line, column, done] = arguments;'
            'const box = document.getElementById("notes");'
            'box.scrollTop = scroll;'
            'requestAnimationFrame(() => requestAnimationFrame(() => {'
            '  const style = getComputedStyle(box);'
            '  const lineHeight = parseFloat(style.lineHeight);'
            '  const pen = document.createElement("canvas").getContext("2d");'
            '  pen.font = style.fontSize + " " + style.fontFamily;'
            '  const width = pen.measureText("MMMMMMMMMM").width / 10;'
            '  const r = box.getBoundingClientRect();'
            '  const m = document.querySelector("#notes-marks mark").getBoundingClientRect();'
            '  const top = r.top + box.clientTop + parseFloat(style.paddingTop) +'
            '      (line - 1) * lineHeight - box.scrollTop;'
            '  const left = r.left + box.clientLeft + parseFloat(style.paddingLeft) +'
            '      (column - 1) * width;'
            '  done([box.scrollTop, (m.top + m.bottom) / 2 - (top + lineHeight / 2),'
            '        m.left - left, m.bottom > r.top && m.top < r.bottom]);'
            '}));', scroll, 30, 4)
    problems = []
    for scroll in (0, 300, 10000):
        top, down, right, seen = measured(scroll)
        if abs(down) > 3 or abs(right) > 2:
            problems.append('scrolled to %d: the mark is %.1f px lower and %.1f px further '
                            'right' % (top, down, right))
    # A click on the problem scrolls the box to it: the mark is in view, in its place.
    problem_items(d)[0].find_element(By.TAG_NAME, 'button').click()
    top = d.execute_script('return document.getElementById("notes").scrollTop;')
    top, down, right, seen = measured(top)
    if not seen or abs(down) > 3 or abs(right) > 2:
        problems.append('after a click on the problem (scrolled to %d): the mark is %.1f px '
                        'lower and %.1f px further right%s' % (top, down, right,
                                                              '' if seen else ', out of view'))
    if top == 0:
        problems.append('the box did not scroll: the problem was in view already')
    tally.check('%s: the mark lands on its line and column, scrolled or not' % where,
                '; '.join(problems) or None)


def check_markdown_workshop(page, tally, cli):
    """Typed Markdown is read as Markdown, when chosen or when its first line is a heading:
    its problems are placed on its own lines, its cards shown, and it converts as pelmox-cli
    --input=markdown converts the same text."""
    d = page.driver
    Select(d.find_element(By.ID, 'model')).select_by_value('ti89')
    chosen = Select(d.find_element(By.ID, 'notes-format'))
    chosen.select_by_value('auto')
    notes = d.find_element(By.ID, 'notes')
    rows = [
        ('a heading first', 'auto', '# Wellen\nx \u00bb y\n\n# Zwei\n- eins\n'),
        ('chosen, with a name line', 'markdown',
         'physik\\wellen\nKommentar\n\n# Wellen\nx \u00bb y\n\n# Zwei\n- eins\n'),
    ]
    for what, format_value, text in rows:
        # The changed choice checks the notes again; its list comes before the typed text's.
        before = checks(d)
        if chosen.first_selected_option.get_attribute('value') != format_value:
            chosen.select_by_value(format_value)
            WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before)
        type_notes(d, text)
        read_as, kinds, titles = d.execute_script(
            'return [document.getElementById("notes").dataset.input,'
            '  [...document.querySelectorAll("#problems > li")].map((i) =>'
            '      [i.className, i.textContent.split(":")[0]]),'
            '  [...document.querySelectorAll("#cards > li")].map((c) =>'
            '      c.firstElementChild.textContent)];')
        kinds = [tuple(k) for k in kinds]
        wanted_line = text.split('\n').index('x \u00bb y') + 1
        problem = None
        if read_as != 'markdown':
            problem = 'read as %r' % read_as
        elif ('warning', 'Line %d, column 3' % wanted_line) not in kinds:
            problem = 'the problems read %s' % kinds
        elif titles[-2:] != ['Wellen', 'Zwei']:
            problem = 'the cards read %s' % titles
        tally.check('typed Markdown, %s: read as Markdown, its warning on its line' % what,
                    problem)
        before = page.runs()
        notes.send_keys(Keys.CONTROL, Keys.ENTER)
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
        tally.check('typed Markdown, %s: converted as pelmox-cli --input=markdown' % what,
                    compare(page.outcome(), run_cli(cli, TYPED_NOTES, text.encode(), 'ti89',
                                                    'utf-8', ['--input=markdown'])))
    # Left to the first line, the card layout stays the card layout.
    chosen.select_by_value('auto')
    type_notes(d, 'notes\\phys\n= Wellen\nWellen\nx \u00bb y\n')
    read_as = notes.get_attribute('data-input')
    tally.check('typed notes whose first line is no heading: the card layout',
                None if read_as == 'layout' else 'read as %r' % read_as)
    type_notes(d, '')


def check_forced_encoding(page, tally, uploads, cli, origin):
    """Windows-1252 chosen once and remembered; a UTF-8 file on the next visit converts, but
    not without a warning in the status line, where the user looks."""
    d = page.driver
    Select(d.find_element(By.ID, 'model')).select_by_value('v200')
    Select(d.find_element(By.ID, 'encoding')).select_by_value('windows-1252')
    page.load(origin + '/')
    chosen = Select(d.find_element(By.ID, 'encoding')).first_selected_option.get_attribute(
        'value')
    tally.check('a forced encoding is remembered', None if chosen == 'windows-1252'
                else 'the encoding is %r after a reload' % chosen)
    name = 'woerter.txt'
    data = 'notes\\woerter\n= W\u00f6rter\nW\u00f6rter\nwir m\u00f6gen die Stra\u00dfe\n'.encode()
    path = os.path.join(uploads, name)
    with open(path, 'wb') as f:
        f.write(data)
    before = page.runs()
    d.find_element(By.ID, 'file').send_keys(path)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
    answer = page.outcome()
    cli_answer = run_cli(cli, name, data, 'v200', 'windows-1252')
    tally.check('forced Windows-1252 on a UTF-8 file: the page is the CLI',
                compare(answer, cli_answer))
    status = d.find_element(By.ID, 'status')
    shown = [li.text for li in status.find_elements(By.TAG_NAME, 'li') if li.is_displayed()]
    warnings = [line for line in as_the_page_says(cli_answer[1]).decode().splitlines()
                if line.startswith('Warning: ')]
    # Where the engine names the better reading, that warning is the one shown.
    wanted = [w for w in warnings if 'UTF-8' in w] or warnings
    problem = None
    if not re.match(r'Converted, with %d warnings?\b' % len(warnings), status.text):
        problem = 'the status says %r' % status.text
    elif not wanted or wanted[0] not in shown:
        problem = 'the status shows %s, the account warns %s' % (shown, warnings)
    elif status.rect['y'] + status.rect['height'] > d.execute_script('return innerHeight;'):
        problem = 'the status is below the fold'
    tally.check('forced Windows-1252 on a UTF-8 file warns in the status line', problem)
    Select(d.find_element(By.ID, 'encoding')).select_by_value('auto')


def check_account_lines_are_no_messages(page, tally, uploads):
    """The page's error, warnings and problems come from the engine's answer: the input's own
    lines, which the account lists (the first lines of a file that failed, the card titles),
    are never shown as a message, whatever they say."""
    d = page.driver
    broke = b'Line 12 is where it broke\n=\ncard\n'
    result, account = page.convert(uploads, 'broke.txt', broke, 'v200', 'auto', 'file')[:2]
    error = d.find_element(By.ID, 'error').text
    problem = None
    if result == 0 or 'Line 12 is where it broke' not in account:
        problem = 'the run was meant to fail and list its first lines: %d, %r' % (result, account)
    elif 'Line 12' in error:
        problem = 'the error is a line of the input: %r' % error
    tally.check('a first line "Line 12 ..." that failed is no error message', problem)
    exam = b'x\\y\n=\nWarning: exam tomorrow\nbring a pen\n'
    result = page.convert(uploads, 'exam.txt', exam, 'v200', 'auto', 'file')[0]
    status = d.find_element(By.ID, 'status')
    problem = None
    if result != 0:
        problem = 'the notes did not convert (%d)' % result
    elif status.get_attribute('data-warnings') != '0' or 'warning' in status.text:
        problem = 'the status says %r' % status.text
    tally.check('a card titled "Warning: ..." is no warning', problem)
    # The same notes typed: the workshop lists what the answer holds, nothing of the input.
    type_notes(d, broke.decode())
    texts = [item.text for item in problem_items(d)]
    tally.check('typed: the failure is the one problem, not a line of the notes',
                None if len(texts) == 1 and not texts[0].startswith('Line 12')
                else 'the problems are %r' % texts)
    type_notes(d, exam.decode())
    texts = [item.text for item in problem_items(d)]
    tally.check('typed: a card titled "Warning: ..." is no problem',
                None if not texts else 'the problems are %r' % texts)
    type_notes(d, '')


def type_notes(driver, text):
    """Puts text in the notes box as one edit, as a paste does, and waits for its check."""
    before = checks(driver)
    driver.execute_script(
        'const box = document.getElementById("notes");'
        'box.value = arguments[0];'
        'box.dispatchEvent(new InputEvent("input", {inputType: "insertFromPaste"}));', text)
    WebDriverWait(driver, WAIT_SECONDS).until(lambda _: checks(driver) > before)


def checks(driver):
    return int(driver.find_element(By.ID, 'problems').get_attribute('data-checks') or 0)


def problem_items(driver):
    return driver.find_elements(By.CSS_SELECTOR, '#problems > li')


def cursor(driver):
    return driver.execute_script('const box = document.getElementById("notes");'
                                 'return [box.selectionStart, box.selectionEnd,'
                                 '        document.activeElement === box];')


def cli_room(cli, text, model):
    """(bytes, cards) as pelmox-cli's account counts them for the same text."""
    status, stdout, _, _ = run_cli(cli, TYPED_NOTES, text.encode(), model, 'utf-8')
    found = re.search(rb'Got of (\d+) bytes of text data in (\d+) cards', stdout)
    if status != 0 or not found:
        raise AssertionError('pelmox-cli did not convert %r' % text)
    return int(found.group(1)), int(found.group(2))


def check_workshop(page, tally, cli, origin):
    d = page.driver
    Select(d.find_element(By.ID, 'model')).select_by_value('ti89')

    # Typed key by key: a character the calculator lacks, listed with its place.
    box = d.find_element(By.ID, 'notes')
    d.find_element(By.ID, 'clear-notes').click()
    before = checks(d)
    typed = 'notes\\phys\n= Wellen\nWellen\nab \u20ac cd\n'
    box.send_keys(typed)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before and
                                         box.get_attribute('value') == typed)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: problem_items(d))
    items = problem_items(d)
    problem = None
    if len(items) != 1 or not items[0].text.startswith('Line 4, column 4: '):
        problem = 'the problems read %s' % [i.text for i in items]
    elif 'error' not in items[0].get_attribute('class'):
        problem = 'the problem is not told as an error: %r' % items[0].get_attribute('class')
    tally.check('a missing character is listed with its line and column', problem)
    marked = d.execute_script('const m = document.querySelector("#notes-marks mark");'
                              'return m && [m.textContent, m.dataset.offset];')
    tally.check('the first problem is marked in the text',
                None if marked == ['\u20ac', str(typed.index('\u20ac'))] else 'marked %s'
                % marked)
    if items:
        d.execute_script('document.getElementById("notes").setSelectionRange(0, 0);')
        items[0].find_element(By.TAG_NAME, 'button').click()
        at = typed.index('\u20ac')
        got = cursor(d)
        tally.check('a click on the problem puts the cursor there',
                    None if got == [at, at, True] else 'the cursor is at %s, not %d' % (got, at))
        # By keyboard: focus on the problem, Enter.
        d.execute_script('document.getElementById("notes").setSelectionRange(0, 0);')
        button = items[0].find_element(By.TAG_NAME, 'button')
        d.execute_script('arguments[0].focus();', button)
        button.send_keys(Keys.ENTER)
        got = cursor(d)
        tally.check('Enter on the problem puts the cursor there',
                    None if got == [at, at, True] else 'the cursor is at %s, not %d' % (got, at))

    # A warning, told apart from the error before.
    type_notes(d, 'notes\\phys\n= Wellen\nWellen\nx \u00bb y\n')
    kinds = [(i.get_attribute('class'), i.text.split(':')[0]) for i in problem_items(d)]
    tally.check('a warning is listed with its place, told apart from an error',
                None if kinds == [('warning', 'Line 4, column 3')] else 'listed %s' % kinds)

    # The cards as the calculator holds them: the titles, » as the store arrow, a line past
    # the TI-89's 26 characters marked, which on the Voyage 200's 40 is not.
    text = ('notes\\phys\n= Wellen\nWellen\nx \u00bb y\n= Zwei\nZwei\n'
            'This line has thirty-two letters\n')
    type_notes(d, text)
    shown = [c.text for c in d.find_elements(By.CSS_SELECTOR, '#cards > li')]
    problem = None
    if [c.split('\n')[0] for c in shown] != ['Wellen', 'Zwei']:
        problem = 'the cards read %s' % shown
    elif 'x \u2192 y' not in shown[0]:
        problem = 'no store arrow in %r' % shown[0]
    tally.check('the cards view shows the titles and the store arrow for \u00bb', problem)
    past = d.execute_script('return [...document.querySelectorAll("#cards .past")]'
                            '    .map((e) => e.textContent);')
    long_line = 'This line has thirty-two letters'
    tally.check('a line past the TI-89 screen is marked',
                None if past == [long_line[26:]] else 'marked %s' % past)
    before = checks(d)
    Select(d.find_element(By.ID, 'model')).select_by_value('v200')
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before)
    past = d.find_elements(By.CSS_SELECTOR, '#cards .past')
    tally.check('the same line fits the Voyage 200 screen',
                None if not past else 'still marked: %s' % [e.text for e in past])
    Select(d.find_element(By.ID, 'model')).select_by_value('ti89')

    # The meters move, by what pelmox-cli counts for the same text.
    def room():
        return (int(d.find_element(By.ID, 'room-bytes').text),
                int(d.find_element(By.ID, 'room-cards').text))
    one = room()
    text2 = text + '= Drei\nDrei\nnoch eine Karte\n'
    type_notes(d, text2)
    two = room()
    wanted = (cli_room(cli, text, 'ti89'), cli_room(cli, text2, 'ti89'))
    tally.check('the meters count the bytes and cards as the conversion does',
                None if (one, two) == wanted else 'the meters read %s, then %s; the CLI %s'
                % (one, two, wanted))

    # Ctrl+Enter converts the notes.
    before = page.runs()
    box.send_keys(Keys.CONTROL, Keys.ENTER)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
    answer = page.outcome()
    tally.check('Ctrl+Enter converts the notes, named as the page\'s own',
                compare(answer, run_cli(cli, TYPED_NOTES, text2.encode(), 'ti89', 'utf-8'))
                or (None if 'notes.txt' not in answer[1] else 'the account names notes.txt'))

    # What was typed comes back after a reload, until it is cleared.
    page.load(origin + '/')
    kept = d.find_element(By.ID, 'notes').get_attribute('value')
    tally.check('the typed notes survive a reload',
                None if kept == text2 else 'the box holds %r' % kept)
    WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > 0)
    tally.check('the kept notes are checked on loading',
                None if room() == two else 'the meters read %s' % (room(),))
    clear = d.find_element(By.ID, 'clear-notes')
    clear.click()
    emptied = d.find_element(By.ID, 'notes').get_attribute('value')
    clear.click()
    back = d.find_element(By.ID, 'notes').get_attribute('value')
    tally.check('cleared notes come back by the same button until the next keystroke',
                None if (emptied, back) == ('', text2) else 'the box held %r, then %r'
                % (emptied, back))
    clear.click()
    page.load(origin + '/')
    kept = d.find_element(By.ID, 'notes').get_attribute('value')
    tally.check('cleared notes stay cleared', None if kept == '' else 'the box holds %r' % kept)


def check_latency(page, tally):
    """The time from a keystroke to the updated problems list, for a note of about 64 KiB."""
    d = page.driver
    text = big_input().decode().replace('\r\n', '\n')
    type_notes(d, text)
    box = d.find_element(By.ID, 'notes')
    latencies = []
    engine = []
    for _ in range(5):
        d.execute_script('const box = document.getElementById("notes");'
                         'box.setSelectionRange(box.value.length, box.value.length);')
        before = checks(d)
        box.send_keys('x')
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: checks(d) > before)
        problems = d.find_element(By.ID, 'problems')
        latencies.append(float(problems.get_attribute('data-latency-ms')))
        engine.append(float(problems.get_attribute('data-ms')))
    print('keystroke to problems list, %d-byte note: %.1f ms (median of %d; of which the '
          'check and its display %.1f ms, the rest the pause in typing the page waits for)'
          % (len(text.encode()), statistics.median(latencies), len(latencies),
             statistics.median(engine)))
    d.find_element(By.ID, 'clear-notes').click()


def workshop_screenshot(page, path):
    """The workshop at a desktop's size with notes that warn and a line past the screen."""
    d = page.driver
    Select(d.find_element(By.ID, 'model')).select_by_value('ti89')
    type_notes(d, 'physics\\wellen\nFormulas for the test on Friday.\n= Wellen\nWellen\n'
                  'c = \u03bb\u00b7f\nE = h\u00b7f, x \u00bb y\nThe speed of light is about '
                  '3\u00b710^8 m/s.\n= Optik\nOptik\n1/f = 1/g + 1/b\nn1\u00b7sin \u03b1 = '
                  'n2\u00b7sin \u03b2\n')
    d.execute_script('document.querySelector(".workshop").scrollIntoView();')
    d.save_screenshot(path)
    d.execute_script('scrollTo(0, 0);')


# ------------------------------------------------------------------ accessibility and phones

def axe_violations(driver, axe_source):
    """axe-core's violations on the page as it stands, one line each."""
    if not driver.execute_script('return typeof axe !== "undefined";'):
        driver.execute_script(axe_source)
    found = driver.execute_async_script(
        'const done = arguments[arguments.length - 1];'
        'axe.run(document, {resultTypes: ["violations"]})'
        '  .then((r) => done(r.violations.map((v) => v.id + " (" + v.impact + "): " +'
        '      v.nodes.map((n) => n.target.join(" ")).join(", "))))'
        '  .catch((e) => done(["axe failed: " + e]));')
    return found


def check_accessibility(page, tally, origin, axe_source, site_root, uploads, groups):
    d = page.driver
    page.load(origin + '/')
    d.find_element(By.ID, 'clear-notes').click()
    page.load(origin + '/')
    states = [('empty', None), ('a problem listed', 'notes\\phys\n= Wellen\nWellen\nx \u00bb y '
                                                    '\u20ac\n'),
              ('converted', 'notes\\phys\n= Wellen\nWellen\nx \u00bb y\n')]
    for what, text in states:
        if text is not None:
            type_notes(d, text)
        if what == 'converted':
            before = page.runs()
            d.find_element(By.ID, 'convert-notes').click()
            WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
        found = axe_violations(d, axe_source)
        tally.check('axe-core: the page, %s' % what, '; '.join(found) if found else None)
    # A group read back: a list of downloads instead of one.
    for name, data in groups[:1]:
        page.convert(uploads, name, data, 'v200', 'auto', 'file')
        found = axe_violations(d, axe_source)
        tally.check('axe-core: the page, a group read back', '; '.join(found) if found else None)
    d.find_element(By.ID, 'clear-notes').click()
    for name in sorted(os.listdir(os.path.join(site_root, 'help'))):
        if name.endswith('.htm'):
            d.get(origin + '/help/' + name)
            found = axe_violations(d, axe_source)
            tally.check('axe-core: help/%s' % name, '; '.join(found) if found else None)


def set_phone(driver, on):
    if on:
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': PHONE[0], 'height': PHONE[1], 'deviceScaleFactor': 2,
                                'mobile': True})
    else:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def overflow(driver):
    """What sticks out past the screen's right edge, or None."""
    return driver.execute_script(
        'const width = document.documentElement.clientWidth;'
        'if (document.documentElement.scrollWidth <= width) { return null; }'
        'const wide = [...document.querySelectorAll("body *")].filter((e) =>'
        '    e.getBoundingClientRect().right > width + 0.5);'
        'return "the page is " + document.documentElement.scrollWidth + " px wide: " +'
        '    wide.slice(0, 5).map((e) => e.tagName + "#" + e.id + "." + e.className).join(", ");')


def below_fold(driver, selectors):
    """Those of the (shown) elements whose bottom lies below the first screen."""
    return driver.execute_script(
        'scrollTo(0, 0);'
        'return arguments[0].filter((s) => {'
        '  const e = document.querySelector(s);'
        '  return !e || e.getBoundingClientRect().bottom > innerHeight;'
        '});', selectors)


def check_phone(page, tally, origin, uploads, docs, groups):
    d = page.driver
    set_phone(d, True)
    try:
        page.load(origin + '/')
        Select(d.find_element(By.ID, 'model')).select_by_value('ti89')
        # A conversion that warns, then a note with a problem: the account's rules are wider
        # than the screen.
        with open(os.path.join(uploads, 'phone.txt'), 'wb') as f:
            f.write('notes\\phone\n= Wellen\nWellen\nx \u00bb y, a line past the screen\n'
                    .encode())
        before = page.runs()
        d.find_element(By.ID, 'file').send_keys(os.path.join(uploads, 'phone.txt'))
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
        type_notes(d, 'notes\\phys\nComments about the notes, long enough to wrap on a phone.\n'
                      '= Wellen\nWellen\nlambda = c/f, E = h\u00b7f, x \u00bb y\n= Fehler\n'
                      'Fehler\nab \u20ac cd\n')
        d.execute_script('scrollTo(0, 0);')
        d.save_screenshot(os.path.join(docs, 'web-phone.png'))
        tally.check('390\u00d7844: nothing wider than the screen', overflow(d))
        tally.check('390\u00d7844: the status, the download and the first problem above the fold',
                    '; '.join(below_fold(d, ['#status', '#download', '#problems > li']))
                    or None)
        # A conversion that fails: its first error above the fold.
        before = page.runs()
        d.find_element(By.ID, 'convert-notes').click()
        WebDriverWait(d, WAIT_SECONDS).until(lambda _: page.runs() > before)
        tally.check('390\u00d7844: nothing wider than the screen after a failure', overflow(d))
        tally.check('390\u00d7844: the status, the first error and the first problem above the '
                    'fold', '; '.join(below_fold(d, ['#status', '#error', '#problems > li']))
                    or None)
        # A group read back: its list of downloads, with their long names, fits the screen.
        for name, data in groups[:1]:
            page.convert(uploads, name, data, 'ti89', 'auto', 'file')
            tally.check('390\u00d7844: nothing wider than the screen after a group read back',
                        overflow(d))
            tally.check('390\u00d7844: the status and the first download above the fold',
                        '; '.join(below_fold(d, ['#status', '#downloads > li'])) or None)
        check_mark_place(page, tally, '390\u00d7844')
        d.find_element(By.ID, 'clear-notes').click()
    finally:
        set_phone(d, False)


# ------------------------------------------------------------------ the checks

class Tally:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, what, problem):
        if problem:
            self.failed += 1
            print('FAIL %s: %s' % (what, problem))
        else:
            self.passed += 1
            print('ok   %s' % what)


def masked(text):
    """The text with every time stamp (the label's, a clashing name's) made alike."""
    return STAMP.sub(b'#' * 14, text)


# Where the account gives advice, pelmox-cli names its options and the page its own choices.
ADVICE = [
    (b'pelmox-cli --encoding=windows-1252 reads the file as Windows-1252.',
     b'Choose Windows-1252 as the "Text encoding" to read the file as Windows-1252.'),
    (b'pelmox-cli --replace-missing puts a stand-in in each of these places.',
     b'The choice "Replace characters the calculator lacks" puts a stand-in in each of these '
     b'places.'),
    (b'pelmox-cli --split makes several documents of them.',
     b'The choice "Split big notes into several documents" makes several documents of them.'),
    (b'pelmox-cli --encoding=auto reads it as UTF-8.',
     b'"Decide from the file" as the "Text encoding" reads it as UTF-8.'),
    (b'pelmox-cli --encoding=auto reads it as UTF-16.',
     b'"Decide from the file" as the "Text encoding" reads it as UTF-16.'),
    (b'pelmox-cli --encoding=utf-16 reads the file as UTF-16.',
     b'Choose UTF-16 as the "Text encoding" to read the file as UTF-16.'),
]




def as_the_page_says(stdout):
    """The CLI's account with its advice as the page gives it."""
    for cli_text, page_text in ADVICE:
        stdout = stdout.replace(cli_text, page_text)
    return stdout


def compare(page, cli):
    """What differs between the page's answer and the CLI's for one input, or None."""
    result, account, name, data, _ = page
    status, stdout, cli_name, cli_data = cli
    stdout = as_the_page_says(stdout)
    if result != status:
        return 'result %d in the page, exit status %d from the CLI' % (result, status)
    if b'pelmox-cli' in account.encode():
        return 'the page\'s account names pelmox-cli:\n%s' % account
    if masked(account.encode()) != masked(stdout):
        return 'account differs:\n--- page\n%s\n--- CLI\n%s' % (account, stdout.decode())
    if cli_name is None:
        if name is not None or data is not None:
            return 'a failure offers a download (%s)' % name
        if not account.strip():
            return 'a failure shows no account'
        return None
    if masked(name.encode()) != masked(cli_name.encode()):
        return 'download named %r, the CLI wrote %r' % (name, cli_name)
    return first_difference(data, cli_data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--site', required=True)
    parser.add_argument('--cli', required=True)
    parser.add_argument('--examples', required=True)
    parser.add_argument('--screenshot', required=True)
    parser.add_argument('--axe', required=True, help='axe-core\'s axe.min.js')
    args = parser.parse_args()
    docs = os.path.dirname(os.path.abspath(args.screenshot))
    with open(args.axe, encoding='utf-8') as f:
        axe_source = f.read()
    cli = os.path.abspath(args.cli)
    tally = Tally()

    site = Site(os.path.abspath(args.site))
    origin = 'http://127.0.0.1:%d' % site.port
    profile = tempfile.mkdtemp(prefix='pelmox-web-profile-')
    uploads = tempfile.mkdtemp(prefix='pelmox-web-files-')
    driver = start_browser(profile)
    page = Page(driver)
    # What the browser itself did on starting (Debian's Chromium opens its start page before
    # the driver takes the tab) is not the page's doing.
    driver.get_log('performance')
    try:
        ready_ms = page.load(origin + '/')
        print('ready %.1f ms after the page started loading' % ready_ms)
        sizes = driver.execute_script(
            'const all = performance.getEntriesByType("navigation")'
            '    .concat(performance.getEntriesByType("resource"));'
            'return [all.reduce((n, e) => n + e.transferSize, 0),'
            '        all.reduce((n, e) => n + e.decodedBodySize, 0), all.length];')
        print('first visit: %d bytes transferred (gzip), %d bytes unpacked, in %d requests'
              % tuple(sizes))

        timings = []
        for what, name, data, model, encoding, how in cases(args.examples, cli):
            try:
                answer = page.convert(uploads, name, data, model, encoding, how)
            except TimeoutException:
                tally.check(what, 'the page showed no outcome')
                continue
            tally.check(what, compare(answer, run_cli(cli, name, data, model, encoding)))
            if name == 'big.txt':
                timings.append(answer[4])
            if what.startswith('example shopping'):
                driver.save_screenshot(args.screenshot)
            if answer[0] == 9:
                error = driver.find_element(By.ID, 'error').text
                tally.check(what + ': the error names line and column',
                            None if re.match(r'Line \d+, column \d+: ', error)
                            else 'the error line says %r' % error)

        # The largest input again, to time it in the page once the engine is warm, beside one
        # pelmox-cli run over 20 such files (so that its start counts for little).
        big = big_input()
        for _ in range(RUNS):
            timings.append(page.convert(uploads, 'big.txt', big, 'v200', 'auto', 'file')[4])
        print('largest input (%d bytes): %.2f ms in the page (median of %d runs, best %.2f)'
              % (len(big), statistics.median(timings), len(timings), min(timings)))
        print('largest input: %.2f ms natively (pelmox-cli over 20 such files, best of 3)'
              % native_milliseconds(cli, big))

        check_choices(page, tally, uploads, cli, args.examples)
        check_split(page, tally, uploads, cli, origin)
        check_kind(page, tally, uploads, cli, origin, args.examples)
        group = check_groups(page, tally, uploads, cli, origin, args.examples)
        check_group_problems(page, tally, uploads, args.examples)
        check_also_for(page, tally, uploads, cli, args.examples)
        check_read_back_as(page, tally, uploads, cli, args.examples)
        check_forced_encoding(page, tally, uploads, cli, origin)
        check_account_lines_are_no_messages(page, tally, uploads)
        check_workshop(page, tally, cli, origin)
        check_mark_place(page, tally, 'desktop')
        workshop_screenshot(page, os.path.join(docs, 'web-workshop.png'))
        check_markdown_workshop(page, tally, cli)
        check_latency(page, tally)
        check_accessibility(page, tally, origin, axe_source, os.path.abspath(args.site),
                            uploads, group)
        check_phone(page, tally, origin, uploads, docs, group)
        page.load(origin + '/')

        # Kept for the next visit, and offline: the kept copy must serve the page and convert.
        Select(driver.find_element(By.ID, 'model')).select_by_value('ti89')
        Select(driver.find_element(By.ID, 'encoding')).select_by_value('windows-1252')
        controlled = driver.execute_async_script(
            'const done = arguments[arguments.length - 1];'
            'navigator.serviceWorker.ready.then(() => {'
            '  if (navigator.serviceWorker.controller) { done(true); return; }'
            '  navigator.serviceWorker.addEventListener("controllerchange", () => done(true));'
            '}).catch((e) => done(String(e)));')
        tally.check('a service worker controls the page', None if controlled is True
                    else 'no service worker: %s' % controlled)

        errors = driver.execute_cdp_cmd('Page.getInstallabilityErrors', {})
        tally.check('the page can be installed as an app',
                    '; '.join(e.get('errorId', str(e)) for e in errors['installabilityErrors'])
                    or None)

        paths_online = list(site.paths)
        site.stop()
        tally.check('the server is stopped', 'it still answers' if site.answers() else None)
        driver.refresh()
        try:
            page.wait_ready()
            problem = None
        except TimeoutException:
            problem = 'the page did not become ready from its kept copy'
        tally.check('offline: the page loads', problem)
        if problem is None:
            chosen = [Select(driver.find_element(By.ID, i)).first_selected_option
                      .get_attribute('value') for i in ('model', 'encoding')]
            tally.check('the calculator and encoding are remembered',
                        None if chosen == ['ti89', 'windows-1252'] else 'got %s' % chosen)
            with open(os.path.join(args.examples, 'shopping.txt'), 'rb') as f:
                shopping = f.read()
            answer = page.convert(uploads, 'shopping.txt', shopping, 'ti92plus', 'auto', 'file')
            tally.check('offline: a conversion',
                        compare(answer, run_cli(cli, 'shopping.txt', shopping, 'ti92plus',
                                                'auto')))
            driver.get(origin + '/help/intro.htm')
            tally.check('offline: the help', None if 'Pelmox' in driver.title
                        else 'the help page is titled %r' % driver.title)

        # Nothing but the page's own files, and no console error.
        errors = [entry['message'] for entry in driver.get_log('browser')
                  if entry['level'] == 'SEVERE']
        tally.check('no console error', '; '.join(errors) if errors else None)
        hosts = set()
        for entry in driver.get_log('performance'):
            for url in re.findall(r'"url":"([^"]*)"', entry['message']):
                parts = urlsplit(url)
                if parts.scheme in ('http', 'https', 'ws', 'wss') and parts.netloc != \
                        '127.0.0.1:%d' % site.port:
                    hosts.add(parts.netloc)
        tally.check('no request to another host',
                    'asked %s' % sorted(hosts) if hosts else None)
        print('served while online: %s' % ' '.join(sorted(set(paths_online))))
    finally:
        driver.quit()
        if site.answers():
            site.stop()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(uploads, ignore_errors=True)

    print('%d passed, %d failed' % (tally.passed, tally.failed))
    return 1 if tally.failed else 0


if __name__ == '__main__':
    sys.exit(main())
