'use strict';
// Documents on their way into a collection: _id first, generated when missing.

const { ObjectId, BSONRegExp } = require('bson');
const { CommandError } = require('./errors');
const { encode } = require('./bson-values');
const { firstKey } = require('./raw-bson');

function checkId(id) {
  if (Array.isArray(id)) throw new CommandError(53, 'InvalidIdField', "The '_id' value cannot be of type array");
  if (id instanceof RegExp || id instanceof BSONRegExp) {
    throw new CommandError(53, 'InvalidIdField', "The '_id' value cannot be of type regex");
  }
}

// `typed` is the decoded document, `raw` its bytes when we have them (they
// are stored unchanged when _id already comes first).
// Note: re-encoding goes through a JavaScript object, which puts field names
// that look like array indexes ("1", "2") before the others.
function prepareForInsert(typed, raw = null) {
  const id = typed._id;
  if (id === undefined) {
    const generated = new ObjectId();
    return { raw: encode({ _id: generated, ...typed }), id: generated };
  }
  checkId(id);
  if (raw && firstKey(raw) === '_id') return { raw, id };
  const { _id, ...rest } = typed;
  return { raw: encode({ _id, ...rest }), id };
}

// The same document with _id as its first field.
function idFirst(doc) {
  if (Object.keys(doc)[0] === '_id' || doc._id === undefined) return doc;
  const { _id, ...rest } = doc;
  return { _id, ...rest };
}

module.exports = { prepareForInsert, idFirst, checkId };
