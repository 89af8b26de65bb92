// The page: hands a file or the typed notes to the engine (pelmox.js) and shows what comes back.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const model = $('model');
  const encoding = $('encoding');
  const file = $('file');
  const notes = $('notes');
  const convertNotes = $('convert-notes');
  const account = $('account');
  const download = $('download');
  const error = $('error');
  const status = $('status');
  let engine = null;
  let runs = 0;

  // The calculator and the encoding are remembered between visits; a browser that keeps no
  // storage just starts with the defaults.
  for (const choice of [model, encoding]) {
    const key = 'pelmox.' + choice.id;
    try {
      const kept = localStorage.getItem(key);
      if ([...choice.options].some((option) => option.value === kept)) {
        choice.value = kept;
      }
    } catch (e) { /* no storage */ }
    choice.addEventListener('change', () => {
      try {
        localStorage.setItem(key, choice.value);
      } catch (e) { /* no storage */ }
    });
  }

  function show(answer, milliseconds) {
    runs += 1;
    account.textContent = answer.account;
    account.dataset.result = String(answer.result);
    account.dataset.ms = milliseconds.toFixed(3);
    if (download.href) {
      URL.revokeObjectURL(download.href);
    }
    if (answer.result === 0) {
      const blob = new Blob([answer.bytes], { type: 'application/octet-stream' });
      download.href = URL.createObjectURL(blob);
      download.download = answer.name;
      download.textContent = 'Download ' + answer.name;
      download.hidden = false;
      error.hidden = true;
      status.textContent = 'Converted: ' + answer.name + ' is ready to download.';
    } else {
      download.removeAttribute('href');
      download.removeAttribute('download');
      download.hidden = true;
      // Where the engine names a line (and a column), that line is the one to read first.
      const placed = answer.account.match(/^Line \d+.*$/m);
      error.textContent = placed ? placed[0] : 'The conversion failed: the account below says why.';
      error.hidden = false;
      status.textContent = 'Nothing to download.';
    }
    account.dataset.runs = String(runs);
  }

  function convert(name, bytes, chosenEncoding) {
    const started = performance.now();
    let answer;
    try {
      answer = engine.convert(name, bytes, model.value, chosenEncoding);
    } catch (e) {
      // Not one of the engine's own failures: say so rather than leave the last outcome up.
      answer = { result: -1, account: 'The converter stopped: ' + e + '\n', name: '' };
    }
    show(answer, performance.now() - started);
  }

  async function convertFile(chosen) {
    if (!chosen || !engine) {
      return;
    }
    const bytes = new Uint8Array(await chosen.arrayBuffer());
    convert(chosen.name, bytes, encoding.value);
  }

  file.addEventListener('change', () => {
    convertFile(file.files[0]);
    file.value = '';  // choosing the same file again converts it again
  });

  // Typed text is Unicode, so it goes to the engine as UTF-8 whatever the encoding choice.
  convertNotes.addEventListener('click', () => {
    convert('notes.txt', new TextEncoder().encode(notes.value), 'utf-8');
  });

  const drop = $('drop');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', () => drop.classList.remove('over'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    convertFile(event.dataTransfer.files[0]);
  });

  createPelmox().then((module) => {
    engine = module;
    file.disabled = false;
    convertNotes.disabled = false;
    status.textContent = 'Ready: choose a file, drop one here, or type your notes.';
    document.documentElement.dataset.readyMs = performance.now().toFixed(1);
  }).catch((e) => {
    status.textContent = 'This browser could not start the converter: ' + e;
  });

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page still works online */ });
  }
})();
