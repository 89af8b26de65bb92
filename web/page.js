// The page: hands a file, several files (one group) or the typed notes to the engine (pelmox.js)
// and shows what comes back; checks the typed notes as they are written, through the same
// engine, and shows their cards.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const model = $('model');
  const kind = $('kind');
  const encoding = $('encoding');
  const keepFolder = $('keep-folder');
  const replaceMissing = $('replace-missing');
  const split = $('split');
  const groupName = $('group-name');
  const readBack = $('read-back');
  const alsoFor = [...document.querySelectorAll('#also-for input')];
  const notesFormat = $('notes-format');
  const notesReadAs = $('notes-read-as');
  const file = $('file');
  const notes = $('notes');
  const marks = $('notes-marks');
  const convertNotes = $('convert-notes');
  const clearNotes = $('clear-notes');
  const account = $('account');
  const download = $('download');
  const downloads = $('downloads');
  const error = $('error');
  const status = $('status');
  const problems = $('problems');
  const problemsSummary = $('problems-summary');
  const problemsMore = $('problems-more');
  const cards = $('cards');
  const cardsStale = $('cards-stale');
  const roomBytes = $('room-bytes');
  const roomCards = $('room-cards');
  const roomDocuments = $('room-documents');
  let engine = null;
  // The engine's model facts (names, extensions, a document's limits), once it has loaded.
  let facts = null;
  let runs = 0;
  let checks = 0;

  // The account's name for what was typed in the page.
  const TYPED_NOTES = 'your typed notes';
  // The pause in typing after which the notes are checked.
  const CHECK_PAUSE_MS = 300;
  // The status line shows this many of the warnings; the account has them all.
  const STATUS_WARNINGS = 3;
  // Characters in one line of the screen in the medium 6x8 font: 160 and 240 pixels wide.
  const SCREEN_WIDTH = { ti89: 26, ti92plus: 40, v200: 40 };
  const NOTES_KEY = 'pelmox.notes';
  // The group's name when the box is left empty, as pelmox-cli --group=notes names it.
  const GROUP_NAME = 'notes';

  function stored(key) {
    try {
      return localStorage.getItem(key);
    } catch (e) {
      return null;  // a browser that keeps no storage just starts with the defaults
    }
  }
  function store(key, value) {
    try {
      if (value === null) {
        localStorage.removeItem(key);
      } else {
        localStorage.setItem(key, value);
      }
    } catch (e) { /* no storage */ }
  }

  // The choices are remembered between visits.
  for (const choice of [model, kind, encoding, readBack, notesFormat]) {
    const kept = stored('pelmox.' + choice.id);
    if ([...choice.options].some((option) => option.value === kept)) {
      choice.value = kept;
    }
    choice.addEventListener('change', () => store('pelmox.' + choice.id, choice.value));
  }
  for (const choice of [keepFolder, replaceMissing, split]) {
    choice.checked = stored('pelmox.' + choice.id) === 'true';
    choice.addEventListener('change', () => store('pelmox.' + choice.id, String(choice.checked)));
  }
  const keptAlso = (stored('pelmox.also-for') || '').split(',');
  for (const other of alsoFor) {
    other.checked = keptAlso.includes(other.value);
    other.addEventListener('change', () => store('pelmox.also-for',
      alsoFor.filter((box) => box.checked).map((box) => box.value).join(',') || null));
  }
  groupName.value = stored('pelmox.' + groupName.id) || '';
  groupName.addEventListener('input', () =>
    store('pelmox.' + groupName.id, groupName.value === '' ? null : groupName.value));

  function chosenGroupName() {
    return groupName.value.trim() || GROUP_NAME;
  }

  function choices(chosenEncoding, chosenModel, input) {
    return {
      model: chosenModel || model.value,
      encoding: chosenEncoding,
      keepFolder: keepFolder.checked,
      replaceMissing: replaceMissing.checked,
      split: split.checked,
      kind: kind.value,
      input: input || 'auto',
      toMarkdown: readBack.value === 'markdown',
    };
  }

  // The other calculators chosen under "Also for", in the order of the list; the one chosen
  // above is not among them (its box is hidden).
  function otherModels() {
    return alsoFor.filter((box) => box.checked && box.value !== model.value)
      .map((box) => box.value);
  }

  // The calculator's name reads the extension of the kind of document chosen, from the
  // engine's table once it has loaded; "Also for" offers the calculators not chosen above.
  function showModels() {
    if (facts) {
      for (const option of model.options) {
        const known = facts.models.find((m) => m.value === option.value);
        if (known) {
          option.dataset.name = option.dataset.name || option.textContent.replace(/ \(.*\)$/, '');
          option.textContent = option.dataset.name + ' (.' +
            (kind.value === 'text' ? known.text : known.noteFolio) + ')';
        }
      }
    }
    for (const box of alsoFor) {
      box.parentElement.hidden = box.value === model.value;
    }
  }
  model.addEventListener('change', showModels);
  kind.addEventListener('change', showModels);
  showModels();

  // Typed notes are Markdown when chosen so, or, left to the first line, when it is a heading.
  function typedInput() {
    if (notesFormat.value !== 'auto') {
      return notesFormat.value;
    }
    const first = notes.value.slice(0, notes.value.indexOf('\n') >>> 0);
    return /^ {0,3}#{1,6}(\s|$)/.test(first) ? 'markdown' : 'layout';
  }

  function showReadAs() {
    const input = typedInput();
    notesReadAs.textContent = notesFormat.value !== 'auto' || notes.value === '' ? ''
      : input === 'markdown' ? 'Read as Markdown: the first line is a heading.'
        : 'Read in the card layout.';
    notes.dataset.input = input;
  }

  // ---------------------------------------------------------------- converting

  // What was converted last, so that a changed choice converts it again and the download
  // always follows the choices shown.
  let lastSource = null;
  let notesConverted = null;  // the text of the last conversion of the typed notes

  // A problem's text, after the name of the file it is about where several files were given.
  function problemText(answer, problem) {
    return answer.group && problem.source ? problem.source + ': ' + problem.text : problem.text;
  }

  // The answer's warnings, as the account words them (each once, where several calculators
  // give the same), with the file each is about in a group.
  function warningsOf(answer) {
    const lines = (answer.problems || []).filter((problem) => problem.warning)
      .map((problem) => 'Warning: ' + problemText(answer, problem));
    return [...new Set(lines)];
  }

  function downloadLink(link, name, bytes) {
    const blob = new Blob([bytes], { type: 'application/octet-stream' });
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.textContent = 'Download ' + name;
  }

  // Split notes, or a group read back: one link for each file, in the order the answer names
  // them.
  function showParts(files) {
    for (const link of downloads.querySelectorAll('a')) {
      URL.revokeObjectURL(link.href);
    }
    downloads.replaceChildren();
    for (const written of files) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.className = 'button';
      downloadLink(link, written.name, written.bytes);
      item.append(link);
      downloads.append(item);
    }
    downloads.hidden = files.length === 0;
  }

  function show(answer, milliseconds) {
    runs += 1;
    account.textContent = answer.account;
    account.dataset.result = String(answer.result);
    account.dataset.ms = milliseconds.toFixed(3);
    if (download.href) {
      URL.revokeObjectURL(download.href);
    }
    status.replaceChildren();
    const parts = answer.result === 0 && answer.files && answer.files.length > 1
      ? answer.files : [];
    showParts(parts);
    if (answer.result === 0) {
      if (parts.length === 0) {
        downloadLink(download, answer.name, answer.bytes);
        download.hidden = false;
      } else {
        download.removeAttribute('href');
        download.removeAttribute('download');
        download.hidden = true;
      }
      error.hidden = true;
      // A group read back writes texts; split notes, documents; several calculators, a file
      // for each.
      const texts = parts.every((written) => /\.(txt|md)$/i.test(written.name));
      const ready = parts.length === 0 ? answer.name + ' is ready to download.'
        : texts ? 'the group gave ' + parts.length + ' texts, ready to download.'
          : answer.models > 1 ? 'the notes became ' + parts.length + ' files for ' +
            answer.models + ' calculators, ready to download.'
            : 'the notes became ' + parts.length + ' documents, ready to download.';
      // Warnings where the user looks: the count, and the first of them, in the status line.
      const warnings = warningsOf(answer);
      const summary = document.createElement('p');
      if (warnings.length === 0) {
        summary.textContent = 'Converted: ' + ready;
        status.append(summary);
      } else {
        summary.textContent = 'Converted, with ' + warnings.length +
          (warnings.length === 1 ? ' warning: ' : ' warnings: ') + ready;
        const list = document.createElement('ul');
        list.className = 'status-warnings';
        for (const line of warnings.slice(0, STATUS_WARNINGS)) {
          const item = document.createElement('li');
          item.textContent = line;
          list.append(item);
        }
        status.append(summary, list);
        if (warnings.length > STATUS_WARNINGS) {
          const rest = document.createElement('p');
          rest.textContent = 'The account below has ' + (warnings.length - STATUS_WARNINGS) +
            ' more.';
          status.append(rest);
        }
      }
      status.dataset.warnings = String(warnings.length);
    } else {
      download.removeAttribute('href');
      download.removeAttribute('download');
      download.hidden = true;
      // Where an error has a place (a line and a column), it is the one to read first; in a
      // group, the file it is about is a place too.
      const placed = (answer.problems || []).find((problem) =>
        !problem.warning && problem.line > 0 && problem.column > 0) ||
        (answer.group && (answer.problems || []).find((problem) =>
          !problem.warning && problem.source));
      error.textContent = placed ? problemText(answer, placed)
        : 'The conversion failed: the account below says why.';
      error.hidden = false;
      status.textContent = 'Nothing to download.';
      status.dataset.warnings = '0';
    }
    account.dataset.runs = String(runs);
  }

  // One run for one calculator, as pelmox-cli --model=NAME makes it.
  function convertFor(source, chosenModel) {
    const chosen = choices(source.typed ? 'utf-8' : encoding.value, chosenModel,
                           source.typed ? typedInput() : 'auto');
    const answer = source.group
      ? engine.convertGroup(source.group, chosenGroupName(), chosen)
      : engine.convert(source.name, source.bytes, chosen);
    answer.group = Boolean(source.group);
    return answer;
  }

  // The calculator chosen first, then each one of "Also for": a file for each, one account
  // after the other. A calculator file read back is the same text for every calculator, so it
  // is read once; the first run that fails stops the others, and nothing is offered.
  function convertForEach(source) {
    const answer = convertFor(source, model.value);
    answer.models = 1;
    if (answer.needsMarkdown || answer.result !== 0 || answer.readBack) {
      return answer;
    }
    for (const other of otherModels()) {
      const more = convertFor(source, other);
      answer.account += more.account;
      answer.problems = answer.problems.concat(more.problems);
      if (more.result !== 0) {
        answer.result = more.result;
        return answer;
      }
      answer.files = answer.files.concat(more.files);
      answer.models += 1;
    }
    return answer;
  }

  // The engine the first visit loads reads no Markdown: when Markdown notes come, it says so,
  // and the build with the Markdown parser (pelmox-markdown.js) is loaded once and answers from
  // then on, everything (it is the same engine besides).
  let markdownEngine = null;
  function withMarkdown(then) {
    if (!markdownEngine) {
      markdownEngine = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'pelmox-markdown.js';
        script.onload = () => createPelmoxMarkdown().then(resolve, reject);
        script.onerror = () => reject(new Error('pelmox-markdown.js did not load'));
        document.head.append(script);
      });
    }
    markdownEngine.then((module) => {
      engine = module;
      then();
    }).catch((e) => {
      status.textContent = 'This browser could not start the converter for Markdown: ' + e;
    });
  }

  function convert(source) {
    if (!engine) {
      return;
    }
    lastSource = source;
    const started = performance.now();
    let answer;
    try {
      answer = convertForEach(source);
    } catch (e) {
      // Not one of the engine's own failures: say so rather than leave the last outcome up.
      answer = { result: -1, account: 'The converter stopped: ' + e + '\n', name: '' };
    }
    if (answer.needsMarkdown) {
      withMarkdown(() => convert(source));
      return;
    }
    show(answer, performance.now() - started);
  }

  // One file converts (or reads back) on its own; several become one group, in the order
  // given, as pelmox-cli --group takes them.
  async function convertFiles(chosen) {
    if (!chosen || chosen.length === 0 || !engine) {
      return;
    }
    const given = await Promise.all([...chosen].map(async (one) =>
      ({ name: one.name, bytes: new Uint8Array(await one.arrayBuffer()) })));
    notesConverted = null;
    if (given.length === 1) {
      convert({ name: given[0].name, bytes: given[0].bytes, typed: false });
    } else {
      convert({ group: given, typed: false });
    }
  }

  // Typed text is Unicode, so it goes to the engine as UTF-8 whatever the encoding choice.
  function convertTyped() {
    notesConverted = notes.value;
    convert({ name: TYPED_NOTES, bytes: new TextEncoder().encode(notes.value), typed: true });
  }

  for (const choice of [model, kind, encoding, keepFolder, replaceMissing, split, readBack,
    notesFormat, ...alsoFor]) {
    choice.addEventListener('change', () => {
      if (lastSource) {
        convert(lastSource.typed ? { ...lastSource, bytes: new TextEncoder().encode(notes.value) }
                                 : lastSource);
      }
      scheduleCheck(0);
    });
  }

  // A new group name names the loaded group again.
  groupName.addEventListener('change', () => {
    if (lastSource && lastSource.group) {
      convert(lastSource);
    }
  });

  file.addEventListener('change', () => {
    const chosen = [...file.files];
    file.value = '';  // choosing the same files again converts them again
    convertFiles(chosen);
  });

  convertNotes.addEventListener('click', convertTyped);

  const drop = $('drop');
  document.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  document.addEventListener('dragleave', () => drop.classList.remove('over'));
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    convertFiles(event.dataTransfer.files);
  });

  // ---------------------------------------------------------------- the workshop

  // Where line and column (from 1, the column in characters) fall in the text, in UTF-16 units
  // as the text box counts them. Column 0 stands for the line's start.
  function offsetOf(text, line, column) {
    let at = 0;
    for (let n = 1; n < line; n += 1) {
      const end = text.indexOf('\n', at);
      if (end < 0) {
        return text.length;
      }
      at = end + 1;
    }
    for (let n = 1; n < column && at < text.length && text[at] !== '\n'; n += 1) {
      at += text.codePointAt(at) > 0xFFFF ? 2 : 1;
    }
    return at;
  }

  function putCursor(line, column) {
    const at = offsetOf(notes.value, line, column);
    notes.focus();
    notes.setSelectionRange(at, at);
    // Scrolls the box to the cursor: the line's share of the whole text, near the top.
    const lineHeight = parseFloat(getComputedStyle(notes).lineHeight) || 20;
    const wanted = marks.querySelector('mark');
    if (wanted && wanted.dataset.offset === String(at)) {
      notes.scrollTop = Math.max(0, wanted.offsetTop - 2 * lineHeight);
    }
  }

  // The first problem marked in the text: a copy of the text behind the transparent box, with
  // the problem's character (or its whole line) in a mark.
  function markProblem(problem) {
    marks.replaceChildren();
    if (!problem || problem.line === 0) {
      return;
    }
    const text = notes.value;
    const at = offsetOf(text, problem.line, problem.column);
    let end = at;
    if (problem.column === 0) {
      end = text.indexOf('\n', at);
      end = end < 0 ? text.length : end;
    } else if (at < text.length && text[at] !== '\n') {
      end = at + (text.codePointAt(at) > 0xFFFF ? 2 : 1);
    }
    const mark = document.createElement('mark');
    mark.className = problem.warning ? 'warning' : 'error';
    mark.dataset.offset = String(at);
    mark.textContent = end > at ? text.slice(at, end) : ' ';
    // The whole text, so that the copy is as tall as the box's and scrolls as far: a copy cut
    // at the mark scrolled less than the box, and the mark moved down by the difference. The
    // box shows a line after a last line end, which the copy shows only with something on it.
    marks.append(text.slice(0, at), mark, text.slice(end), '\u200b');
    syncMarks();
  }

  function syncMarks() {
    marks.style.top = notes.offsetTop + notes.clientTop + 'px';
    marks.style.left = notes.offsetLeft + notes.clientLeft + 'px';
    marks.style.width = notes.clientWidth + 'px';
    marks.style.height = notes.clientHeight + 'px';
    marks.scrollTop = notes.scrollTop;
  }
  notes.addEventListener('scroll', () => {
    marks.scrollTop = notes.scrollTop;
  });
  new ResizeObserver(syncMarks).observe(notes);

  function showProblems(answer) {
    problems.replaceChildren();
    for (const problem of answer.problems) {
      const item = document.createElement('li');
      item.className = problem.warning ? 'warning' : 'error';
      const kind = problem.warning ? 'Warning' : 'Error';
      let target;
      if (problem.line > 0) {
        target = document.createElement('button');
        target.type = 'button';
        target.addEventListener('click', () => putCursor(problem.line, problem.column));
      } else {
        target = document.createElement('span');
      }
      target.className = 'problem';
      target.textContent = problem.text;
      // Told apart by more than colour: the kind is said after the text, and shown as a mark.
      const tag = document.createElement('span');
      tag.className = 'kind';
      tag.textContent = kind;
      item.append(target, ' ', tag);
      problems.append(item);
    }
    const errors = answer.problems.filter((p) => !p.warning).length;
    const warnings = answer.problems.length - errors;
    if (notes.value === '') {
      problemsSummary.textContent = 'Nothing typed yet.';
    } else if (answer.problems.length === 0) {
      problemsSummary.textContent = 'No problems: the notes convert as they are.';
    } else {
      const parts = [];
      if (errors > 0) {
        parts.push(errors + (errors === 1 ? ' error' : ' errors') + ', so the notes do not convert');
      }
      if (warnings > 0) {
        parts.push(warnings + (warnings === 1 ? ' warning' : ' warnings'));
      }
      problemsSummary.textContent = parts.join('; ') + '. Choose one to go to its place.';
    }
    problemsMore.textContent = answer.more;
    problemsMore.hidden = !answer.more;
    markProblem(answer.problems[0]);
  }

  // A card's element is made again only when its text or the screen's width changed, so
  // that a keystroke in long notes redraws one card, not all of them.
  let shownCards = [];
  let shownWidth = 0;

  function cardItem(card, width) {
    const item = document.createElement('li');
    card.split('\n').forEach((line, index) => {
      const row = document.createElement(index === 0 ? 'strong' : 'span');
      row.className = 'card-line';
      const characters = [...line];
      if (characters.length > width) {
        const past = document.createElement('span');
        past.className = 'past';
        past.textContent = characters.slice(width).join('');
        row.append(characters.slice(0, width).join(''), past);
      } else {
        row.textContent = line;
      }
      item.append(row);
    });
    return item;
  }

  function showCards(answer) {
    cardsStale.hidden = answer.result === 0;
    if (answer.result !== 0) {
      // The last cards that converted stay, marked as such.
      cardsStale.textContent = cards.childElementCount === 0
        ? 'The room and the cards show once the notes have no errors.'
        : 'The room and the cards as last checked without errors.';
      if (!split.checked) {
        showDocuments(1);  // the count was the split choice's, which is off now
      }
      return;
    }
    const width = SCREEN_WIDTH[model.value] || 40;
    const items = cards.children;
    answer.cards.forEach((card, index) => {
      if (index < shownCards.length && shownCards[index] === card && width === shownWidth) {
        return;
      }
      const item = cardItem(card, width);
      if (index < items.length) {
        items[index].replaceWith(item);
      } else {
        cards.append(item);
      }
    });
    while (items.length > answer.cards.length) {
      cards.lastElementChild.remove();
    }
    shownCards = answer.cards;
    shownWidth = width;
    roomBytes.textContent = String(answer.bytes);
    roomCards.textContent = String(answer.cardCount);
    $('room-bytes-meter').value = answer.bytes;
    $('room-cards-meter').value = Math.min(answer.cardCount, facts.maxCards);
    showDocuments(answer.documents || 1);
  }

  // Split notes past one document's room: how many documents they become, not a meter past
  // its end.
  function showDocuments(documents) {
    for (const past of document.querySelectorAll('.room meter, .room-of')) {
      past.hidden = documents > 1;
    }
    roomDocuments.hidden = documents === 1;
    roomDocuments.textContent = documents === 1 ? ''
      : 'Past the room of one document: with the split choice the notes become ' + documents +
        ' documents, each of at most ' + facts.maxCardText.toLocaleString('en-US') +
        ' bytes of card text and ' + facts.maxCards + ' cards.';
    roomDocuments.dataset.documents = String(documents);
    // A Text Editor document counts pages, not cards: no card limit to measure against.
    if (kind.value === 'text') {
      roomCards.nextElementSibling.hidden = true;
      $('room-cards-meter').hidden = true;
    }
  }

  function showScreen() {
    $('screen-width').textContent = String(SCREEN_WIDTH[model.value] || 40);
    const known = facts && facts.models.find((m) => m.value === model.value);
    $('screen-model').textContent = known
      ? known.name : model.selectedOptions[0].textContent.replace(/ \(.*\)$/, '');
  }

  let checkTimer = 0;
  let typedAt = 0;  // when the keystroke that the next check answers came

  function check() {
    checkTimer = 0;
    showReadAs();
    if (!engine) {
      return;
    }
    const started = performance.now();
    const text = notes.value;
    let answer;
    if (text === '') {
      answer = { result: 0, problems: [], more: '', cards: [], bytes: 0, cardCount: 0,
        documents: 1 };
    } else {
      try {
        answer = engine.check(text, choices('utf-8', model.value, typedInput()));
        if (answer.needsMarkdown) {
          withMarkdown(check);
          return;
        }
      } catch (e) {
        answer = { result: -1, problems: [{ warning: false, line: 0, column: 0,
          text: 'The checker stopped: ' + e }], more: '', cards: [], bytes: -1, cardCount: -1 };
      }
    }
    showScreen();
    showProblems(answer);
    showCards(answer);
    keepNotes();
    // Timed once the browser has laid out and drawn what changed.
    const answered = typedAt;
    typedAt = 0;
    requestAnimationFrame(() => setTimeout(() => {
      const done = performance.now();
      checks += 1;
      problems.dataset.ms = (done - started).toFixed(3);
      problems.dataset.latencyMs = answered ? (done - answered).toFixed(3) : '';
      problems.dataset.checks = String(checks);
    }));
  }

  // What is typed is kept in the browser at each check, and when the page goes away.
  function keepNotes() {
    store(NOTES_KEY, notes.value === '' ? null : notes.value);
  }
  addEventListener('pagehide', keepNotes);

  function scheduleCheck(pause) {
    clearTimeout(checkTimer);
    checkTimer = setTimeout(check, pause);
  }

  notes.addEventListener('input', (event) => {
    typedAt = typedAt || event.timeStamp;
    if (cleared !== null) {
      offerUndo(null);
    }
    marks.replaceChildren();  // the mark's place is stale until the check
    if (notesConverted !== null && notes.value !== notesConverted &&
        !(download.hidden && downloads.hidden)) {
      // The download no longer holds what the box shows.
      download.hidden = true;
      downloads.hidden = true;
      status.textContent = 'The notes changed since they were converted: Convert notes ' +
        '(Ctrl+Enter) makes the download again.';
    }
    scheduleCheck(CHECK_PAUSE_MS);
  });

  notes.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      if (engine) {
        convertTyped();
      }
    }
  });

  // Clearing keeps what was cleared until the next keystroke, so that one click too many
  // loses nothing: the same button brings it back.
  let cleared = null;
  function offerUndo(text) {
    cleared = text;
    clearNotes.textContent = text === null ? 'Clear the notes' : 'Bring the cleared notes back';
  }
  clearNotes.addEventListener('click', () => {
    if (cleared !== null) {
      notes.value = cleared;
      offerUndo(null);
    } else if (notes.value !== '') {
      offerUndo(notes.value);
      notes.value = '';
    }
    keepNotes();
    scheduleCheck(0);
    notes.focus();
  });

  const kept = stored(NOTES_KEY);
  if (kept !== null) {
    notes.value = kept;
  }

  createPelmox().then((module) => {
    engine = module;
    facts = module.facts();
    showModels();
    $('room-bytes-meter').max = facts.maxCardText;
    $('room-cards-meter').max = facts.maxCards;
    const [ofBytes, ofCards] = document.querySelectorAll('.room-of');
    ofBytes.textContent = ' of ' + facts.maxCardText.toLocaleString('en-US');
    ofCards.textContent = ' of ' + facts.maxCards;
    showScreen();
    file.disabled = false;
    convertNotes.disabled = false;
    status.textContent = 'Ready: choose a file, drop one here, or type your notes.';
    check();
    document.documentElement.dataset.readyMs = performance.now().toFixed(1);
  }).catch((e) => {
    status.textContent = 'This browser could not start the converter: ' + e;
  });

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch(() => { /* the page still works online */ });
  }
})();
