'use strict';
// Finds a command's handler and turns its result or error into the reply document.

const { Double } = require('bson');
const { CommandError, commandNotFound } = require('../errors');
const { encode } = require('../bson-values');
const handshake = require('./handshake');

const HANDLERS = Object.assign(Object.create(null),
  handshake.commands,
  require('./write').commands,
  require('./read').commands,
  require('./admin').commands,
  require('./eval').commands);

// Commands that current servers no longer know.
const REMOVED_IN_CURRENT_SERVERS = new Set(['$eval', 'eval', 'getLastError', 'getlasterror']);

function errorReply(error) {
  return encode({ ok: new Double(0), errmsg: error.message, code: error.code, codeName: error.codeName });
}

// Runs the request and returns the encoded reply document; never throws.
function runCommand(req, log) {
  const handler = HANDLERS[req.name];
  if (!handler || (req.server.options.modern && REMOVED_IN_CURRENT_SERVERS.has(req.name))) {
    return errorReply(commandNotFound(req.name));
  }
  try {
    const result = handler(req);
    return Buffer.isBuffer(result) ? result : encode({ ...result, ok: new Double(1) });
  } catch (error) {
    if (error instanceof CommandError) return errorReply(error);
    // A document of the command that the BSON library cannot decode.
    if (error && error.name === 'BSONError') return errorReply(new CommandError(22, 'InvalidBSON', error.message));
    log(`command ${req.name} failed: ${error && error.stack}`);
    return errorReply(new CommandError(1, 'InternalError', `${error && error.message}`));
  }
}

module.exports = { runCommand, HANDSHAKE_COMMANDS: handshake.HANDSHAKE_COMMANDS };
