// The JavaScript side of web/js_value.h, inside the module emscripten builds: the values the
// wrapper holds, by handle, and the page's three calls (convert, convertGroup, check), which hand
// their arguments over as handles and take the answer back as a value. convert's choices may carry
// toMarkdown: true, and a calculator file is then read back into Markdown notes.
var jsValues = [];
var freeHandles = [];
var stagedBytes = null;

function keepValue(value) {
  const handle = freeHandles.length ? freeHandles.pop() : jsValues.length;
  jsValues[handle] = value;
  return handle;
}

function releaseValue(handle) {
  jsValues[handle] = undefined;
  freeHandles.push(handle);
}

// The wrapper takes the argument handles over and releases them; the answer's is ours.
function answerOf(call, args) {
  const handle = call(...args.map(keepValue));
  const answer = jsValues[handle];
  releaseValue(handle);
  return answer;
}

Module['convert'] = (...args) => answerOf(Module['_pelmox_convert'], args);
Module['convertGroup'] = (...args) => answerOf(Module['_pelmox_convert_group'], args);
Module['check'] = (...args) => answerOf(Module['_pelmox_check'], args);
Module['facts'] = () => answerOf(Module['_pelmox_facts'], []);
