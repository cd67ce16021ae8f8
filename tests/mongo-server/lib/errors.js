'use strict';
// Errors that end up in a command reply ({ok: 0, errmsg, code, codeName})
// and errors that end the connection.

class CommandError extends Error {
  constructor(code, codeName, message) {
    super(message);
    this.code = code;
    this.codeName = codeName;
  }
}

// The peer sent something that is not a well-formed message: the connection
// is closed, as a real server does with a broken stream.
class ProtocolError extends Error {}

const badValue = (message) => new CommandError(2, 'BadValue', message);
const failedToParse = (message) => new CommandError(9, 'FailedToParse', message);
const typeMismatch = (message) => new CommandError(14, 'TypeMismatch', message);
const commandNotFound = (name) =>
  new CommandError(59, 'CommandNotFound', `no such command: '${name}'`);

module.exports = { CommandError, ProtocolError, badValue, failedToParse, typeMismatch, commandNotFound };
