'use strict';
// Commands that drivers send to learn about the server and keep the
// connection alive.

const MAX_BSON_OBJECT_SIZE = 16 * 1024 * 1024;
const MAX_WRITE_BATCH_SIZE = 100000;

// The old-server mode answers like MongoDB 4.0 (wire version 7), the last
// one with $eval; the current-server mode like 6.0 (wire version 17).
const wireVersion = (server) => (server.options.modern ? 17 : 7);
const version = (server) => (server.options.modern ? [6, 0, 0, 0] : [4, 0, 28, 0]);

function hello(req) {
  const { server, connection } = req;
  return {
    ...(req.name === 'hello' ? { isWritablePrimary: true } : { ismaster: true }),
    helloOk: true,
    maxBsonObjectSize: MAX_BSON_OBJECT_SIZE,
    maxMessageSizeBytes: server.maxMessageSize,
    maxWriteBatchSize: MAX_WRITE_BATCH_SIZE,
    localTime: new Date(),
    logicalSessionTimeoutMinutes: 30,
    connectionId: connection.id,
    minWireVersion: 0,
    maxWireVersion: wireVersion(server),
    readOnly: false,
  };
}

function buildInfo(req) {
  const v = version(req.server);
  return {
    version: v.slice(0, 3).join('.'),
    gitVersion: 'kestrum-mongo-test-server',
    versionArray: v,
    bits: 64,
    maxBsonObjectSize: MAX_BSON_OBJECT_SIZE,
  };
}

const ping = () => ({});
const endSessions = () => ({});
const getLastError = (req) => ({ n: 0, err: null, connectionId: req.connection.id });

module.exports = {
  commands: {
    hello, isMaster: hello, ismaster: hello,
    buildInfo, buildinfo: buildInfo,
    ping, endSessions,
    getLastError, getlasterror: getLastError,
  },
  MAX_WRITE_BATCH_SIZE,
  HANDSHAKE_COMMANDS: new Set(['hello', 'isMaster', 'ismaster']),
};
