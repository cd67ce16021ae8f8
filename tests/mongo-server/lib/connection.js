'use strict';
// One client connection: reads messages, runs their commands, writes the
// replies, and closes the connection when the peer breaks the protocol or
// when a fault switch says so.

const wire = require('./wire');
const { ProtocolError } = require('./errors');
const { decodePlain, encode } = require('./bson-values');
const { Request } = require('./request');
const { runCommand, HANDSHAKE_COMMANDS } = require('./commands');
const { Double } = require('bson');

let lastConnectionId = 0;

const errorDoc = (code, codeName, errmsg) => encode({ ok: new Double(0), errmsg, code, codeName });

class Connection {
  constructor(socket, server) {
    this.id = ++lastConnectionId;
    this.socket = socket;
    this.server = server;
    this.operations = 0; // operations counted for --close-after (handshakes are not)
    this.reader = new wire.MessageReader(server.maxMessageSize);
    this.closed = false;
    socket.setNoDelay(true);
    socket.on('data', (chunk) => this.onData(chunk));
    socket.on('error', () => {}); // a reset by the peer ends the connection like a close
    socket.on('close', () => {
      this.closed = true;
      server.forget(this);
    });
  }

  close(reason) {
    if (this.closed) return;
    this.closed = true;
    if (reason) this.server.log(`connection ${this.id} closed: ${reason}`);
    this.socket.destroy();
  }

  onData(chunk) {
    if (this.server.faults.frozen) return; // heard and dropped, as a hung host does
    this.reader.push(chunk);
    try {
      for (let msg = this.reader.next(); msg && !this.closed && !this.server.faults.frozen; msg = this.reader.next()) {
        this.onMessage(msg);
      }
    } catch (error) {
      if (error instanceof ProtocolError || (error && error.name === 'BSONError')) this.close(`malformed message: ${error.message}`);
      else {
        this.server.log(`connection ${this.id}: ${error && error.stack}`);
        this.close('internal error');
      }
    }
  }

  send(bytes) {
    if (!this.socket.write(bytes)) {
      this.socket.pause();
      this.socket.once('drain', () => this.socket.resume());
    }
  }

  onMessage(msg) {
    const header = wire.readHeader(msg);
    if (header.opCode === wire.OP_MSG) this.onOpMsg(header, wire.parseOpMsg(msg));
    else if (header.opCode === wire.OP_QUERY) this.onOpQuery(header, wire.parseOpQuery(msg));
    else throw new ProtocolError(`unsupported opcode ${header.opCode}`);
  }

  // Counts an operation for the fault switches; false when it must not be
  // served (the connection is then gone).
  admit(name) {
    if (HANDSHAKE_COMMANDS.has(name)) return true;
    this.operations++;
    return this.server.faults.admit(this);
  }

  onOpMsg(header, parsed) {
    const command = decodePlain(parsed.body);
    const name = Object.keys(command)[0] || '';
    if (this.server.options.verbose) this.server.log(`connection ${this.id}: ${name}`);
    if (!this.admit(name)) return;
    let reply;
    if (typeof command.$db !== 'string') {
      reply = errorDoc(40571, 'Location40571', 'OP_MSG requests require a $db argument');
    } else {
      reply = runCommand(new Request({
        db: command.$db, name, command, rawBody: parsed.body, sequences: parsed.sequences,
        connection: this, server: this.server,
      }), this.server.log);
    }
    if (!parsed.moreToCome) this.send(wire.opMsgReply(header.requestId, reply));
  }

  onOpQuery(header, parsed) {
    let command = decodePlain(parsed.query);
    let rawBody = parsed.query;
    if (command.$query && typeof command.$query === 'object') { // the legacy wrapped form
      command = command.$query;
      rawBody = encode(command);
    }
    const name = Object.keys(command)[0] || '';
    if (this.server.options.verbose) this.server.log(`connection ${this.id}: OP_QUERY ${parsed.ns} ${name}`);
    if (!this.admit(name)) return;
    let reply;
    if (!parsed.ns.endsWith('.$cmd')) {
      this.send(wire.opReply(header.requestId,
        encode({ $err: 'OP_QUERY is only supported for commands by this server', code: 352 }), { queryFailure: true }));
      return;
    }
    if (this.server.options.modern && !HANDSHAKE_COMMANDS.has(name)) {
      reply = errorDoc(352, 'UnsupportedOpQueryCommand',
        `Unsupported OP_QUERY command: ${name}. The client driver may require an upgrade.`);
    } else {
      reply = runCommand(new Request({
        db: parsed.ns.slice(0, -'.$cmd'.length), name, command, rawBody, connection: this, server: this.server,
      }), this.server.log);
    }
    this.send(wire.opReply(header.requestId, reply));
  }
}

module.exports = { Connection };
