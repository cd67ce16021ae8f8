'use strict';
// insert, update and delete, with the write-error replies of a real server:
// per-statement errors go into "writeErrors" and the command itself is ok.

const { ObjectId } = require('bson');
const { update: applyOperators } = require('mingo');
const { CommandError, failedToParse } = require('../errors');
const { decodePlain, decodeTyped, encode, idKey, showValue, isOperatorDocument, toNumber } = require('../bson-values');
const { prepareForInsert, idFirst, checkId } = require('../documents');
const { MAX_WRITE_BATCH_SIZE } = require('./handshake');

function writeError(index, error) {
  const entry = { index, code: error.code };
  if (error.keyPattern) {
    entry.keyPattern = error.keyPattern;
    entry.keyValue = error.keyValue;
  }
  entry.errmsg = error.message;
  return entry;
}

function checkBatchSize(count) {
  if (count < 1 || count > MAX_WRITE_BATCH_SIZE) {
    throw new CommandError(16, 'InvalidLength',
      `Write batch sizes must be between 1 and ${MAX_WRITE_BATCH_SIZE}. Got ${count} operations.`);
  }
}

// Runs each statement; a CommandError becomes a write error, and with
// ordered (the default) the first one stops the batch.
function eachStatement(req, items, run) {
  checkBatchSize(items.length);
  const ordered = req.command.ordered !== false;
  const writeErrors = [];
  for (let i = 0; i < items.length; i++) {
    try {
      run(items[i], i);
    } catch (error) {
      if (!(error instanceof CommandError)) throw error;
      writeErrors.push(writeError(i, error));
      if (ordered) break;
    }
  }
  return writeErrors.length ? { writeErrors } : {};
}

function insert(req) {
  const coll = req.server.store.collection(req.db, req.collectionName(), { create: true });
  const items = req.items('documents');
  let n = 0;
  const errors = eachStatement(req, items, (item) => {
    const { raw, id } = prepareForInsert(item.typed, item.rawBytes);
    coll.insert(raw, id);
    n++;
  });
  return { n, ...errors };
}

// The mingo call, with its complaints about the update as the server's error.
function runOperators(doc, operators, arrayFilters) {
  try {
    return applyOperators(doc, operators, arrayFilters);
  } catch (error) {
    throw failedToParse(error.message);
  }
}

function immutableIdError(id) {
  return new CommandError(66, 'ImmutableField',
    `After applying the update, the (immutable) field '_id' was found to have been altered to _id: ${showValue(id)}`);
}

// The fields that an upsert takes from its query: top-level equalities
// (also inside $and and as {$eq: v}).
function equalityFields(query, into = {}) {
  for (const [key, value] of Object.entries(query || {})) {
    if (key === '$and' && Array.isArray(value)) {
      value.forEach((part) => equalityFields(part, into));
    } else if (!key.startsWith('$')) {
      if (!isOperatorDocument(value)) setPath(into, key, value);
      else if (Object.keys(value).length === 1 && '$eq' in value) setPath(into, key, value.$eq);
    }
  }
  return into;
}

function setPath(doc, path, value) {
  const parts = path.split('.');
  let node = doc;
  for (const part of parts.slice(0, -1)) {
    if (node[part] === null || typeof node[part] !== 'object') node[part] = {};
    node = node[part];
  }
  node[parts[parts.length - 1]] = value;
}

function splitOperators(u) {
  const { $setOnInsert, ...others } = u;
  return { onInsert: $setOnInsert, others };
}

// One update statement. Replacement documents are stored with their BSON
// types intact. Operator updates go through plain JavaScript values, so the
// changed document may store an integral double as an int32.
function updateOne(coll, item, index, result) {
  const statement = item.plain;
  const u = statement.u;
  if (u === null || typeof u !== 'object') throw failedToParse("BSON field 'update.updates.u' is missing or not a document");
  if (Array.isArray(u)) throw failedToParse('pipeline-style updates are not supported by this test server');
  const keys = Object.keys(u);
  const operatorKeys = keys.filter((k) => k.startsWith('$'));
  if (operatorKeys.length && operatorKeys.length !== keys.length) {
    throw failedToParse(`Unknown modifier: ${keys.find((k) => !k.startsWith('$'))}. Expected a valid update modifier or pipeline-style update specified as an array`);
  }
  const byOperators = operatorKeys.length > 0;
  const multi = statement.multi === true;
  if (multi && !byOperators) throw failedToParse('multi update is not supported for replacement-style update');

  const matches = [];
  for (const match of coll.matching(statement.q)) {
    matches.push(match);
    if (!multi) break;
  }

  for (const [key, oldRaw] of matches) {
    let newRaw;
    if (byOperators) {
      const doc = decodePlain(oldRaw);
      const changed = runOperators(doc, splitOperators(u).others, statement.arrayFilters);
      if (changed.length === 0) newRaw = oldRaw;
      else {
        if (idKey(doc._id) !== key) throw immutableIdError(doc._id);
        newRaw = encode(idFirst(doc));
      }
    } else {
      const replacement = item.typed.u;
      if (replacement._id !== undefined && idKey(replacement._id) !== key) throw immutableIdError(replacement._id);
      const fields = { ...replacement };
      delete fields._id;
      newRaw = encode({ _id: decodeTyped(oldRaw)._id, ...fields });
    }
    result.n++;
    if (!newRaw.equals(oldRaw)) {
      coll.docs.set(key, newRaw);
      result.nModified++;
    }
  }
  if (matches.length || statement.upsert !== true) return;

  let doc;
  if (byOperators) {
    doc = equalityFields(statement.q);
    const { onInsert, others } = splitOperators(u);
    runOperators(doc, others, statement.arrayFilters);
    if (onInsert) runOperators(doc, { $set: onInsert });
  } else {
    doc = { ...item.typed.u };
    if (doc._id === undefined) {
      // The typed value of the query's _id keeps its BSON type in the new document.
      const queryId = equalityFields(item.typed.q)._id;
      if (queryId !== undefined) doc = { _id: queryId, ...doc };
    }
  }
  if (doc._id === undefined) doc = { _id: new ObjectId(), ...doc };
  checkId(doc._id);
  const { raw, id } = prepareForInsert(idFirst(doc));
  coll.insert(raw, id);
  result.n++;
  result.upserted.push({ index, _id: id });
}

function update(req) {
  const coll = req.server.store.collection(req.db, req.collectionName(), { create: true });
  const result = { n: 0, nModified: 0, upserted: [] };
  const errors = eachStatement(req, req.items('updates'), (item, i) => updateOne(coll, item, i, result));
  const reply = { n: result.n, nModified: result.nModified };
  if (result.upserted.length) reply.upserted = result.upserted;
  return { ...reply, ...errors };
}

function remove(req) {
  const coll = req.server.store.collection(req.db, req.collectionName());
  let n = 0;
  const errors = eachStatement(req, req.items('deletes'), (item) => {
    const { q, limit } = item.plain;
    const max = toNumber(limit);
    if (max !== 0 && max !== 1) throw failedToParse('The limit field in delete objects must be 0 or 1. Got ' + limit);
    if (!coll) return;
    const keys = [];
    for (const [key] of coll.matching(q)) {
      keys.push(key);
      if (max === 1) break;
    }
    for (const key of keys) coll.docs.delete(key);
    n += keys.length;
  });
  return { n, ...errors };
}

module.exports = { commands: { insert, update, delete: remove } };
