'use strict';
// The MongoDB wire protocol: message framing, OP_MSG and OP_QUERY parsing,
// OP_MSG and OP_REPLY building.

const { crc32c } = require('./crc32c');
const { ProtocolError } = require('./errors');

const OP_REPLY = 1;
const OP_QUERY = 2004;
const OP_COMPRESSED = 2012;
const OP_MSG = 2013;

const HEADER_SIZE = 16;
const MAX_MESSAGE_SIZE = 48000000;

const CHECKSUM_PRESENT = 1 << 0;
const MORE_TO_COME = 1 << 1;
const EXHAUST_ALLOWED = 1 << 16;
// The low 16 flag bits are "required": a bit we do not know there must not be ignored.
const KNOWN_REQUIRED_BITS = CHECKSUM_PRESENT | MORE_TO_COME;

let lastRequestId = 0;
const nextRequestId = () => (lastRequestId = (lastRequestId + 1) | 0);

// Cuts a byte stream into whole messages. Chunks are kept in a list and
// joined once per message, so a large message costs one copy, not one per chunk.
class MessageReader {
  constructor(maxSize = MAX_MESSAGE_SIZE) {
    this.maxSize = maxSize;
    this.chunks = [];
    this.buffered = 0;
  }

  push(chunk) {
    this.chunks.push(chunk);
    this.buffered += chunk.length;
  }

  // Returns the next whole message, or null when more bytes are needed.
  next() {
    if (this.buffered < 4) return null;
    const length = this.peekLength();
    if (length < HEADER_SIZE || length > this.maxSize) {
      throw new ProtocolError(`message length ${length} outside ${HEADER_SIZE}..${this.maxSize}`);
    }
    if (this.buffered < length) return null;
    const all = this.chunks.length === 1 ? this.chunks[0] : Buffer.concat(this.chunks, this.buffered);
    const message = all.subarray(0, length);
    const rest = all.subarray(length);
    this.chunks = rest.length ? [rest] : [];
    this.buffered = rest.length;
    return message;
  }

  peekLength() {
    const first = this.chunks[0];
    if (first.length >= 4) return first.readInt32LE(0);
    return Buffer.concat(this.chunks, this.buffered).readInt32LE(0);
  }
}

function readHeader(msg) {
  return {
    length: msg.readInt32LE(0),
    requestId: msg.readInt32LE(4),
    responseTo: msg.readInt32LE(8),
    opCode: msg.readInt32LE(12),
  };
}

// A BSON document starting at `at` and ending by `limit`; checks its framing
// only (the BSON library checks the content when it is decoded).
function documentAt(msg, at, limit, what) {
  if (at + 5 > limit) throw new ProtocolError(`${what}: truncated document`);
  const size = msg.readInt32LE(at);
  if (size < 5 || at + size > limit) throw new ProtocolError(`${what}: bad document size ${size}`);
  if (msg[at + size - 1] !== 0) throw new ProtocolError(`${what}: document not terminated`);
  return msg.subarray(at, at + size);
}

function cstringAt(msg, at, limit, what) {
  const end = msg.indexOf(0, at);
  if (end < 0 || end >= limit) throw new ProtocolError(`${what}: unterminated string`);
  return { text: msg.toString('utf8', at, end), next: end + 1 };
}

// OP_MSG: flag bits, one kind-0 body section, any kind-1 document sequences,
// an optional CRC-32C checksum.
function parseOpMsg(msg) {
  if (msg.length < HEADER_SIZE + 5) throw new ProtocolError('OP_MSG too short');
  const flags = msg.readUInt32LE(HEADER_SIZE);
  const unknownRequired = flags & 0xffff & ~KNOWN_REQUIRED_BITS;
  if (unknownRequired) throw new ProtocolError(`OP_MSG with unknown required flag bits 0x${unknownRequired.toString(16)}`);
  let end = msg.length;
  if (flags & CHECKSUM_PRESENT) {
    end -= 4;
    if (end < HEADER_SIZE + 5) throw new ProtocolError('OP_MSG too short for its checksum');
    if (crc32c(msg, 0, end) !== msg.readUInt32LE(end)) throw new ProtocolError('OP_MSG checksum mismatch');
  }
  let body = null;
  const sequences = new Map();
  let at = HEADER_SIZE + 4;
  while (at < end) {
    const kind = msg[at++];
    if (kind === 0) {
      if (body) throw new ProtocolError('OP_MSG with two body sections');
      body = documentAt(msg, at, end, 'OP_MSG body');
      at += body.length;
    } else if (kind === 1) {
      if (at + 4 > end) throw new ProtocolError('OP_MSG document sequence truncated');
      const size = msg.readInt32LE(at);
      const sectionEnd = at + size;
      if (size < 5 || sectionEnd > end) throw new ProtocolError(`OP_MSG document sequence size ${size}`);
      const id = cstringAt(msg, at + 4, sectionEnd, 'OP_MSG document sequence');
      if (sequences.has(id.text)) throw new ProtocolError(`OP_MSG repeats document sequence '${id.text}'`);
      const docs = [];
      for (let p = id.next; p < sectionEnd;) {
        const doc = documentAt(msg, p, sectionEnd, `OP_MSG sequence '${id.text}'`);
        docs.push(doc);
        p += doc.length;
      }
      sequences.set(id.text, docs);
      at = sectionEnd;
    } else {
      throw new ProtocolError(`OP_MSG section kind ${kind}`);
    }
  }
  if (!body) throw new ProtocolError('OP_MSG without body section');
  return { flags, moreToCome: (flags & MORE_TO_COME) !== 0, exhaustAllowed: (flags & EXHAUST_ALLOWED) !== 0, body, sequences };
}

// OP_QUERY: only used by drivers for the first handshake (and by old drivers
// for commands on "<db>.$cmd").
function parseOpQuery(msg) {
  let at = HEADER_SIZE;
  if (msg.length < at + 4) throw new ProtocolError('OP_QUERY too short');
  const flags = msg.readInt32LE(at);
  const ns = cstringAt(msg, at + 4, msg.length, 'OP_QUERY namespace');
  at = ns.next;
  if (msg.length < at + 8) throw new ProtocolError('OP_QUERY too short');
  const numberToSkip = msg.readInt32LE(at);
  const numberToReturn = msg.readInt32LE(at + 4);
  at += 8;
  const query = documentAt(msg, at, msg.length, 'OP_QUERY query');
  at += query.length;
  const fields = at < msg.length ? documentAt(msg, at, msg.length, 'OP_QUERY fields') : null;
  return { flags, ns: ns.text, numberToSkip, numberToReturn, query, fields };
}

function header(length, responseTo, opCode) {
  const h = Buffer.allocUnsafe(HEADER_SIZE);
  h.writeInt32LE(length, 0);
  h.writeInt32LE(nextRequestId(), 4);
  h.writeInt32LE(responseTo, 8);
  h.writeInt32LE(opCode, 12);
  return h;
}

function opMsgReply(responseTo, body) {
  const prefix = Buffer.from([0, 0, 0, 0, 0]); // flag bits 0, section kind 0
  return Buffer.concat([header(HEADER_SIZE + prefix.length + body.length, responseTo, OP_MSG), prefix, body]);
}

const QUERY_FAILURE = 1 << 1;

function opReply(responseTo, doc, { queryFailure = false } = {}) {
  const fields = Buffer.alloc(20); // responseFlags, cursorID, startingFrom, numberReturned
  fields.writeInt32LE(queryFailure ? QUERY_FAILURE : 0, 0);
  fields.writeInt32LE(1, 16);
  return Buffer.concat([header(HEADER_SIZE + fields.length + doc.length, responseTo, OP_REPLY), fields, doc]);
}

module.exports = {
  OP_REPLY, OP_QUERY, OP_COMPRESSED, OP_MSG, HEADER_SIZE, MAX_MESSAGE_SIZE,
  MessageReader, readHeader, parseOpMsg, parseOpQuery, opMsgReply, opReply,
};
