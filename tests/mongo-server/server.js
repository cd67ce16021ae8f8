#!/usr/bin/env node
'use strict';
// MongoDB wire-protocol test server: in-memory databases behind the
// handshake, OP_MSG commands and server-side $eval of servers before 4.2.
// Listens on 127.0.0.1 only. Usage: node server.js --help

const fs = require('fs');
const net = require('net');
const path = require('path');
const { Store } = require('./lib/store');
const { CursorRegistry } = require('./lib/cursors');
const { Connection } = require('./lib/connection');
const { Faults } = require('./lib/faults');
const { MAX_MESSAGE_SIZE } = require('./lib/wire');

const USAGE = `usage: node server.js [options]
  --port N             port to listen on (default 0: a free port)
  --port-file PATH     write the bound port to PATH once listening
  --modern             answer like a current server ($eval and getLastError
                       are unknown commands, OP_QUERY only for the handshake)
  --close-after N      close each connection at its operation N+1
  --close-all-after N  at the server's operation N+1, close every connection
                       and then every new one
  --freeze-after N     from the server's operation N+1 on, answer nothing
                       (handshakes included) and close no connection
  --eval-timeout MS    time limit of one $eval script (default 10000)
  --verbose            log every command
Handshake commands (hello, isMaster) are not counted as operations.
SIGUSR2 freezes the server as --freeze-after does, at once.`;

function parseArgs(argv) {
  const options = { port: 0, portFile: null, modern: false, closeAfter: null, closeAllAfter: null, freezeAfter: null, evalTimeoutMs: 10000, verbose: false };
  const count = (flag, text, min) => {
    if (text === undefined || !/^\d+$/.test(text) || Number(text) < min) throw new Error(`${flag} needs a whole number of at least ${min}`);
    return Number(text);
  };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    switch (arg) {
      case '--port': options.port = count(arg, argv[++i], 0);
        if (options.port > 65535) throw new Error('--port needs a number up to 65535');
        break;
      case '--port-file':
        if (!argv[i + 1]) throw new Error('--port-file needs a path');
        options.portFile = argv[++i];
        break;
      case '--modern': options.modern = true; break;
      case '--close-after': options.closeAfter = count(arg, argv[++i], 0); break;
      case '--close-all-after': options.closeAllAfter = count(arg, argv[++i], 0); break;
      case '--freeze-after': options.freezeAfter = count(arg, argv[++i], 0); break;
      case '--eval-timeout': options.evalTimeoutMs = count(arg, argv[++i], 1); break;
      case '--verbose': options.verbose = true; break;
      case '--help': case '-h': process.stdout.write(USAGE + '\n'); process.exit(0); break;
      default: throw new Error(`unknown option ${arg}`);
    }
  }
  return options;
}

const log = (text) => process.stderr.write(`[mongo-test-server ${process.pid}] ${text}\n`);

class TestServer {
  constructor(options) {
    this.options = options;
    this.maxMessageSize = MAX_MESSAGE_SIZE;
    this.store = new Store();
    this.cursors = new CursorRegistry();
    this.faults = new Faults(options, this);
    this.connections = new Set(); // open connections, for --close-all-after
    this.log = log;
    this.listener = net.createServer((socket) => this.accept(socket));
  }

  accept(socket) {
    const connection = new Connection(socket, this);
    this.connections.add(connection);
    this.faults.accept(connection);
  }

  forget(connection) {
    this.connections.delete(connection);
  }

  closeAll() {
    for (const connection of [...this.connections]) connection.close();
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.listener.once('error', reject);
      this.listener.listen(this.options.port, '127.0.0.1', () => resolve(this.listener.address().port));
    });
  }
}

// Written to a temporary name first, so a reader never sees half a port.
function writePortFile(file, port) {
  const temporary = path.join(path.dirname(file), `.${path.basename(file)}.${process.pid}`);
  fs.writeFileSync(temporary, `${port}\n`);
  fs.renameSync(temporary, file);
}

async function main() {
  let options;
  try {
    options = parseArgs(process.argv.slice(2));
  } catch (error) {
    process.stderr.write(`${error.message}\n${USAGE}\n`);
    process.exit(2);
  }
  const server = new TestServer(options);
  let port;
  try {
    port = await server.listen();
  } catch (error) {
    log(`cannot listen on 127.0.0.1:${options.port}: ${error.message}`);
    process.exit(1);
  }
  const switches = [options.modern ? 'current-server mode' : 'old-server mode'];
  if (options.closeAfter !== null) switches.push(`--close-after ${options.closeAfter}`);
  if (options.closeAllAfter !== null) switches.push(`--close-all-after ${options.closeAllAfter}`);
  if (options.freezeAfter !== null) switches.push(`--freeze-after ${options.freezeAfter}`);
  log(`listening on 127.0.0.1:${port} (${switches.join(', ')})`);
  if (options.portFile) writePortFile(options.portFile, port);

  const stop = (signal) => {
    log(`stopping on ${signal}`);
    if (options.portFile) {
      try { fs.unlinkSync(options.portFile); } catch { /* already gone */ }
    }
    process.exit(0);
  };
  process.on('SIGTERM', () => stop('SIGTERM'));
  // A test freezes the server at the moment it chooses (SIGUSR1 belongs to
  // Node's inspector).
  process.on('SIGUSR2', () => server.faults.freeze('SIGUSR2'));
  process.on('SIGINT', () => stop('SIGINT'));
  // A fault in one connection's handling must not take the others down.
  process.on('uncaughtException', (error) => log(`uncaught: ${error && error.stack}`));
}

main();
