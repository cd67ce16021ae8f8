'use strict';
// find, getMore, killCursors, count and aggregate.

const { Long } = require('bson');
const { Query, Aggregator } = require('mingo');
const { badValue, failedToParse, typeMismatch, CommandError } = require('../errors');
const { decodePlain, encode, toNumber } = require('../bson-values');
const { projector } = require('../projection');

function nonNegative(value, what) {
  const n = toNumber(value);
  if (n === undefined) return undefined;
  if (!Number.isFinite(n) || n < 0) throw badValue(`${what} value must be non-negative, but received: ${n}`);
  return Math.floor(n);
}

function checkDocument(value, what) {
  if (value !== undefined && (value === null || typeof value !== 'object' || Array.isArray(value))) {
    throw typeMismatch(`BSON field '${what}' is the wrong type, expected type 'object'`);
  }
  return value || {};
}

// The raw documents that a find selects, in order, after skip and limit.
function select(coll, filter, sort, skip, limit) {
  if (!coll) return [];
  if (Object.keys(sort).length) {
    const rawOf = new Map();
    const plain = [];
    for (const [, raw] of coll.matching(filter)) {
      const doc = decodePlain(raw);
      rawOf.set(doc, raw);
      plain.push(doc);
    }
    let cursor;
    try {
      cursor = new Query({}).find(plain).sort(sort).skip(skip);
    } catch (error) {
      throw badValue(error.message);
    }
    if (limit) cursor = cursor.limit(limit);
    return cursor.all().map((doc) => rawOf.get(doc));
  }
  const out = [];
  let skipped = 0;
  for (const [, raw] of coll.matching(filter)) {
    if (skipped < skip) {
      skipped++;
      continue;
    }
    out.push(raw);
    if (limit && out.length >= limit) break;
  }
  return out;
}

function find(req) {
  const c = req.command;
  const name = req.collectionName();
  const coll = req.server.store.collection(req.db, name);
  let singleBatch = c.singleBatch === true;
  let limit = toNumber(c.limit) || 0;
  if (limit < 0) { // the legacy "negative limit": one batch of that many
    limit = -limit;
    singleBatch = true;
  }
  const skip = nonNegative(c.skip, 'skip') || 0;
  const batchSize = nonNegative(c.batchSize, 'batchSize');
  const filter = checkDocument(c.filter, 'find.filter');
  const sort = checkDocument(c.sort, 'find.sort');
  const transform = projector(checkDocument(c.projection, 'find.projection'));
  const docs = select(coll, filter, sort, skip, limit);
  return req.server.cursors.firstBatch(`${req.db}.${name}`, docs, {
    batchSize,
    singleBatch,
    transform: transform || undefined,
  });
}

function getMore(req) {
  const c = req.command;
  const id = c.getMore;
  if (typeof id !== 'number' && !(id && id._bsontype === 'Long')) {
    throw typeMismatch("BSON field 'getMore.getMore' is the wrong type, expected type 'long'");
  }
  if (typeof c.collection !== 'string') throw typeMismatch("BSON field 'getMore.collection' is missing or not a string");
  const reply = req.server.cursors.nextBatch(id, `${req.db}.${c.collection}`, nonNegative(c.batchSize, 'batchSize'));
  if (!reply) throw new CommandError(43, 'CursorNotFound', `cursor id ${id} not found`);
  return reply;
}

function killCursors(req) {
  const c = req.command;
  req.collectionName();
  if (!Array.isArray(c.cursors)) throw typeMismatch("BSON field 'killCursors.cursors' is missing or not an array");
  const cursorsKilled = [];
  const cursorsNotFound = [];
  for (const id of c.cursors) {
    (req.server.cursors.kill(id) ? cursorsKilled : cursorsNotFound).push(typeof id === 'number' ? Long.fromNumber(id) : id);
  }
  return { cursorsKilled, cursorsNotFound, cursorsAlive: [], cursorsUnknown: [] };
}

function count(req) {
  const c = req.command;
  const coll = req.server.store.collection(req.db, req.collectionName());
  const query = checkDocument(c.query, 'count.query');
  const skip = nonNegative(c.skip, 'skip') || 0;
  const limit = Math.abs(toNumber(c.limit) || 0);
  let n = coll ? coll.count(query) : 0;
  n = Math.max(0, n - skip);
  if (limit) n = Math.min(n, limit);
  return { n };
}

const UNSUPPORTED_STAGES = ['$out', '$merge', '$lookup', '$graphLookup', '$unionWith'];

function aggregate(req) {
  const c = req.command;
  if (typeof c.aggregate !== 'string') throw badValue('aggregate without a collection is not supported by this test server');
  const name = c.aggregate;
  if (!Array.isArray(c.pipeline)) throw typeMismatch("BSON field 'aggregate.pipeline' is missing or not an array");
  if (c.cursor === undefined) {
    throw failedToParse("The 'cursor' option is required, except for aggregate with the explain argument");
  }
  const cursorOptions = checkDocument(c.cursor, 'aggregate.cursor');
  const stages = c.pipeline.slice();
  for (const stage of stages) {
    const op = stage && typeof stage === 'object' ? Object.keys(stage)[0] : undefined;
    if (!op || Object.keys(stage).length !== 1) throw badValue('A pipeline stage must be a document with exactly one field.');
    if (UNSUPPORTED_STAGES.includes(op)) throw badValue(`${op} is not supported by this test server`);
  }
  const coll = req.server.store.collection(req.db, name);
  // A leading $match selects through the collection (an _id lookup needs no scan).
  const filter = stages.length && stages[0].$match ? stages.shift().$match : {};
  const input = [];
  if (coll) for (const [, raw] of coll.matching(filter)) input.push(decodePlain(raw));
  let results;
  try {
    results = stages.length ? new Aggregator(stages).run(input) : input;
  } catch (error) {
    throw badValue(error.message);
  }
  return req.server.cursors.firstBatch(`${req.db}.${name}`, results.map((doc) => encode(doc)), {
    batchSize: nonNegative(cursorOptions.batchSize, 'batchSize'),
  });
}

module.exports = { commands: { find, getMore, killCursors, count, aggregate } };
