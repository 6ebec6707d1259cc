// The demo's command pages: each button's data-call is sent to the bridge, every answer arrives in
// one page function named `answerName`, and the log shows which command it answered (the first one
// still waiting, or with `latest` the last one asked: a recording answers its start many times) and
// the answer, shortened past `shortenAt` characters when given.
function demoCommands(answerName, options) {
  options = options || {};
  var pending = [];
  function logLine(text) {
    var log = document.getElementById('log');
    log.textContent = text + '\n' + log.textContent;
  }
  window[answerName] = function (answer) {
    var text = String(answer);
    if (options.shortenAt && text.length > options.shortenAt)
      text = text.slice(0, options.shortenAt) + '… (' + text.length + ')';
    var asked = options.latest ? pending[pending.length - 1] : pending.shift();
    logLine((asked || '?') + ' → ' + text);
  };
  document.querySelectorAll('button[data-call]').forEach(function (button) {
    button.addEventListener('click', function () {
      var message = JSON.parse(button.getAttribute('data-call'));
      message.callbackMethod = answerName;
      pending.push(message.methodName);
      logLine('→ ' + message.methodName);
      if (typeof QZMJSBridge === 'function') QZMJSBridge(message);
      else logLine('QZMJSBridge is missing');
    });
  });
}
