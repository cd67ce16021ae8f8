'use strict';
// Builds BSON documents from already-encoded parts, so that stored documents
// go back to the client byte for byte (no decode and re-encode on reads).

function key(type, name) {
  const nameBytes = Buffer.from(name, 'utf8');
  const head = Buffer.allocUnsafe(nameBytes.length + 2);
  head[0] = type;
  nameBytes.copy(head, 1);
  head[head.length - 1] = 0;
  return head;
}

function document(elements) {
  let size = 5;
  for (const e of elements) size += e.length;
  const out = Buffer.allocUnsafe(size);
  out.writeInt32LE(size, 0);
  let at = 4;
  for (const e of elements) at += e.copy(out, at);
  out[at] = 0;
  return out;
}

const embedded = (name, raw) => Buffer.concat([key(0x03, name), raw]);

const array = (name, raws) =>
  Buffer.concat([key(0x04, name), document(raws.map((raw, i) => embedded(String(i), raw)))]);

function int64(name, value) {
  const v = Buffer.allocUnsafe(8);
  v.writeBigInt64LE(BigInt(value), 0);
  return Buffer.concat([key(0x12, name), v]);
}

function double(name, value) {
  const v = Buffer.allocUnsafe(8);
  v.writeDoubleLE(value, 0);
  return Buffer.concat([key(0x01, name), v]);
}

function string(name, value) {
  const text = Buffer.from(value, 'utf8');
  const v = Buffer.allocUnsafe(text.length + 5);
  v.writeInt32LE(text.length + 1, 0);
  text.copy(v, 4);
  v[v.length - 1] = 0;
  return Buffer.concat([key(0x02, name), v]);
}

// Name of a document's first element, or null for an empty document.
function firstKey(raw) {
  if (raw.length <= 5 || raw[4] === 0) return null;
  const end = raw.indexOf(0, 5);
  return end < 0 ? null : raw.toString('utf8', 5, end);
}

module.exports = { document, embedded, array, int64, double, string, firstKey };
