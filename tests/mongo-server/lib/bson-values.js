'use strict';
// How values are decoded, compared as _id and shown in messages.

const { BSON, EJSON } = require('bson');

// "Typed" decoding keeps every BSON type (Int32, Double, Long, regex flags),
// so a re-encoded document is byte for byte what the client sent.
const TYPED = { promoteValues: false, bsonRegExp: true };

const decodeTyped = (raw) => BSON.deserialize(raw, TYPED);
// "Plain" decoding gives JavaScript numbers and RegExps, which the query
// engine understands.
const decodePlain = (raw) => BSON.deserialize(raw);
const encode = (doc) => BSON.serialize(doc);

const numberKey = (x) => 'n' + (x === 0 ? '0' : String(x)); // -0 and 0 are one key

// A key that is equal for two _id values exactly when the server would see
// them as equal: numbers compare by value whatever their BSON type.
function idKey(v) {
  if (v === null || v === undefined) return 'z';
  switch (typeof v) {
    case 'number': return numberKey(v);
    case 'string': return 's' + v;
    case 'boolean': return v ? 'bt' : 'bf';
    case 'bigint': return 'n' + v.toString();
  }
  switch (v._bsontype) {
    case 'Int32':
    case 'Double': return numberKey(v.valueOf());
    case 'Long': return v.lessThanOrEqual(Number.MAX_SAFE_INTEGER) && v.greaterThanOrEqual(Number.MIN_SAFE_INTEGER)
      ? numberKey(v.toNumber()) : 'n' + v.toString();
    case 'ObjectId': return 'o' + v.toHexString();
  }
  if (v instanceof Date) return 'd' + v.getTime();
  return 'j' + EJSON.stringify(v, { relaxed: true });
}

// A value as the server writes it in messages such as "dup key: { _id: 5 }".
function showValue(v) {
  if (v === null || v === undefined) return 'null';
  if (typeof v === 'string') return JSON.stringify(v);
  if (typeof v === 'number') return String(v);
  switch (v._bsontype) {
    case 'Int32':
    case 'Long': return v.toString();
    case 'Double': return Number.isInteger(v.valueOf()) ? `${v.valueOf()}.0` : String(v.valueOf());
    case 'ObjectId': return `ObjectId('${v.toHexString()}')`;
  }
  if (v instanceof Date) return `new Date(${v.getTime()})`;
  return EJSON.stringify(v, { relaxed: true });
}

const isOperatorDocument = (v) =>
  v !== null && typeof v === 'object' && !Array.isArray(v) && !(v instanceof Date) && !(v instanceof RegExp) &&
  v._bsontype === undefined && Object.keys(v).some((k) => k.startsWith('$'));

// Numbers from a command come as plain numbers or as Long.
const toNumber = (v) => (v === undefined || v === null ? undefined : typeof v === 'object' ? Number(v.valueOf()) : Number(v));

module.exports = { TYPED, decodeTyped, decodePlain, encode, idKey, showValue, isOperatorDocument, toNumber };
