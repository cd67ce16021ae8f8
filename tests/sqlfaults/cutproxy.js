#!/usr/bin/env node
// A TCP proxy between kestrum and a database server that loses answers on
// purpose: when a client sends a statement that matches the next cut rule,
// the statement goes on to the server, the server's whole answer is
// swallowed, and both connections are closed. The server has then done the
// work; the client only sees its connection drop.
//
//   node cutproxy.js --protocol pg|mysql --target HOST:PORT --port-file FILE
//                    [--cut REGEX[@N]]... [--log FILE] [--stop-file FILE]
//
// The rules fire one after the other: the first at the N-th statement (of
// any connection, 1 when @N is left out) that matches its regular
// expression (case-insensitive), the next rule from then on. "{1}" in a
// rule stands for what the first group of the rule before it caught, so a
// rule can wait for the statement that ends what the one before cut off. The proxy
// listens on a free port of 127.0.0.1 and writes it to --port-file once it
// listens. --log gets one line per statement seen ("sql <text>") and per
// cut ("cut <rule> <text>"), so a test can tell that every cut happened.
// Statements are found in PostgreSQL Query and Parse messages and in MySQL
// COM_QUERY and COM_STMT_PREPARE packets. The proxy ends on SIGTERM, or
// once the --stop-file exists.
'use strict';

const fs = require('fs');
const net = require('net');

function parseArguments(argv) {
    const options = { cuts: [] };
    for (let i = 0; i < argv.length; i += 2) {
        const [key, value] = [argv[i], argv[i + 1]];
        if (value === undefined) throw new Error(`${key} needs a value`);
        if (key === '--protocol') options.protocol = value;
        else if (key === '--target') options.target = value;
        else if (key === '--port-file') options.portFile = value;
        else if (key === '--log') options.log = value;
        else if (key === '--stop-file') options.stopFile = value;
        else if (key === '--cut') {
            const at = value.lastIndexOf('@');
            const hasCount = at > 0 && /^\d+$/.test(value.slice(at + 1));
            options.cuts.push({
                text: value,
                source: hasCount ? value.slice(0, at) : value,
                remaining: hasCount ? Number(value.slice(at + 1)) : 1,
            });
        } else throw new Error(`unknown option ${key}`);
    }
    if (!['pg', 'mysql'].includes(options.protocol)) throw new Error('--protocol pg or mysql');
    if (!options.target || !options.portFile) throw new Error('--target and --port-file are needed');
    return options;
}

const options = parseArguments(process.argv.slice(2));
const [targetHost, targetPort] = options.target.split(':');
const logStream = options.log ? fs.createWriteStream(options.log, { flags: 'a' }) : null;
const log = (line) => logStream && logStream.write(line.replace(/\s+/g, ' ') + '\n');

const escapeRegExp = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
let lastCaught = '';

// Whether this statement is the one the current rule waits for.
function takeCut(sql) {
    log(`sql ${sql}`);
    const rule = options.cuts[0];
    if (!rule) return null;
    const match = new RegExp(rule.source.split('{1}').join(escapeRegExp(lastCaught)), 'is').exec(sql);
    if (!match || --rule.remaining > 0) return null;
    options.cuts.shift();
    lastCaught = match[1] || '';
    log(`cut ${rule.text} ${sql}`);
    return rule;
}

// Splits a stream into messages: feed() takes bytes and calls onMessage
// with each complete message (its bytes and what the protocol says of it).
class Framer {
    constructor(readMessage, onMessage) {
        this.pending = Buffer.alloc(0);
        this.readMessage = readMessage;  // (buffer) => {length, ...} or null when incomplete
        this.onMessage = onMessage;
    }
    feed(chunk) {
        this.pending = Buffer.concat([this.pending, chunk]);
        for (;;) {
            const message = this.readMessage(this.pending);
            if (!message) return;
            const bytes = this.pending.subarray(0, message.length);
            this.pending = this.pending.subarray(message.length);
            this.onMessage(bytes, message);
        }
    }
}

// PostgreSQL: the client's first messages (SSL request, start-up) have no
// type byte; then every message is a type byte and a length that counts
// itself. The server answers an SSL request with one byte.
function pgClientReader() {
    let started = false;
    return (buffer) => {
        if (!started) {
            if (buffer.length < 8) return null;
            const length = buffer.readInt32BE(0);
            if (buffer.length < length) return null;
            const code = buffer.readInt32BE(4);
            // 80877103 SSL request, 80877104 GSS request: the start-up follows.
            if (code !== 80877103 && code !== 80877104) started = true;
            return { length, sql: null };
        }
        if (buffer.length < 5) return null;
        const length = buffer.readInt32BE(1) + 1;
        if (buffer.length < length) return null;
        const type = String.fromCharCode(buffer[0]);
        let sql = null;
        if (type === 'Q') sql = buffer.toString('utf8', 5, length - 1);
        if (type === 'P') {
            const nameEnd = buffer.indexOf(0, 5);
            sql = buffer.toString('utf8', nameEnd + 1, buffer.indexOf(0, nameEnd + 1));
        }
        return { length, sql };
    };
}

function pgServerReader() {
    let sslAnswerPending = true;  // the one-byte answer to an SSL request, if any
    return (buffer) => {
        if (buffer.length < 1) return null;
        if (sslAnswerPending && (buffer[0] === 0x4e || buffer[0] === 0x53)) {
            sslAnswerPending = false;
            return { length: 1, last: false };
        }
        sslAnswerPending = false;
        if (buffer.length < 5) return null;
        const length = buffer.readInt32BE(1) + 1;
        if (buffer.length < length) return null;
        // ReadyForQuery ends every answer.
        return { length, last: buffer[0] === 0x5a };
    };
}

// MySQL: packets of a 3-byte length, a sequence number and the payload. A
// command starts a new sequence (number 0); COM_QUERY (3) and
// COM_STMT_PREPARE (0x16) carry a statement's text.
function mysqlClientReader() {
    return (buffer) => {
        if (buffer.length < 4) return null;
        const length = buffer.readUIntLE(0, 3) + 4;
        if (buffer.length < length) return null;
        const withText = buffer[3] === 0 && (buffer[4] === 0x03 || buffer[4] === 0x16);
        return { length, sql: withText ? buffer.toString('utf8', 5, length) : null };
    };
}

// An answer ends with an OK or ERR packet that announces no further result
// (SERVER_MORE_RESULTS_EXISTS, 0x0008, in the status of an OK).
function mysqlServerReader() {
    return (buffer) => {
        if (buffer.length < 4) return null;
        const length = buffer.readUIntLE(0, 3) + 4;
        if (buffer.length < length) return null;
        let last = false;
        if (buffer[4] === 0xff) last = true;
        if (buffer[4] === 0x00 && length >= 11) {
            let position = 5;
            for (let field = 0; field < 2; ++field) {  // affected rows, last insert id
                const first = buffer[position];
                position += first < 0xfb ? 1 : first === 0xfc ? 3 : first === 0xfd ? 4 : 9;
            }
            last = position + 2 <= length && (buffer.readUInt16LE(position) & 0x0008) === 0;
        }
        return { length, last };
    };
}

let connectionCount = 0;

function handle(client) {
    const id = ++connectionCount;
    const server = net.connect(Number(targetPort), targetHost);
    let cutting = false;  // a matched statement went on; its answer is swallowed
    let ended = false;
    const end = (reason) => {
        if (ended) return;
        ended = true;
        log(`close ${id} ${reason}`);
        client.destroy();
        server.destroy();
    };
    // A fallback for answers whose end the framer does not recognise.
    let quietTimer = null;
    const cutSoon = () => {
        clearTimeout(quietTimer);
        quietTimer = setTimeout(() => end('cut after a quiet answer'), 500);
    };

    // Everything the client sends goes on (the rest of an extended-protocol
    // exchange follows the Parse that matched).
    const toServer = new Framer(options.protocol === 'pg' ? pgClientReader() : mysqlClientReader(), (bytes, message) => {
        server.write(bytes);
        if (message.sql !== null && takeCut(message.sql)) cutting = true;
    });
    const toClient = new Framer(options.protocol === 'pg' ? pgServerReader() : mysqlServerReader(), (bytes, message) => {
        if (!cutting) {
            client.write(bytes);
            return;
        }
        if (message.last) end('cut after the answer');
        else cutSoon();
    });

    client.on('data', (chunk) => toServer.feed(chunk));
    server.on('data', (chunk) => toClient.feed(chunk));
    client.on('close', () => end('client closed'));
    server.on('close', () => end('server closed'));
    client.on('error', () => end('client error'));
    server.on('error', () => end('server error'));
}

const listener = net.createServer(handle);
listener.listen(0, '127.0.0.1', () => {
    fs.writeFileSync(options.portFile + '.tmp', String(listener.address().port));
    fs.renameSync(options.portFile + '.tmp', options.portFile);
});
function stop() {
    listener.close();
    if (logStream) logStream.end(() => process.exit(0));
    else process.exit(0);
}
process.on('SIGTERM', stop);
if (options.stopFile) {
    setInterval(() => {
        if (fs.existsSync(options.stopFile)) stop();
    }, 100);
}
