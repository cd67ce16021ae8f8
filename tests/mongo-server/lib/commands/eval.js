'use strict';
// $eval: server-side JavaScript as servers before 4.2 ran it. The script
// runs in a fresh context whose `db` gives the command's database, with
// collections as properties (db.coll.insert(doc)) or through
// db.getCollection(name). As in the old server's shell, script numbers are
// doubles (NumberInt and NumberLong make the other types).
//
// The context is no security boundary: the script runs with this process's
// rights. That is acceptable for a test server that listens only on the
// loopback interface; the timeout only guards against scripts that never end.

const vm = require('vm');
const { BSONRegExp, Double, Int32, Long, ObjectId } = require('bson');
const { CommandError, typeMismatch } = require('../errors');
const { decodePlain, encode } = require('../bson-values');
const { prepareForInsert } = require('../documents');

const MAX_DEPTH = 100;

// A value of the script as the BSON the old server would have stored.
function toBson(value, depth = 0) {
  if (depth > MAX_DEPTH) throw new Error('object nested too deeply');
  if (value === null || value === undefined) return null;
  switch (typeof value) {
    case 'number': return new Double(value);
    case 'string':
    case 'boolean': return value;
    case 'bigint': return Long.fromBigInt(value);
    case 'function':
    case 'symbol': return null;
  }
  if (value._bsontype !== undefined) return value;
  if (Array.isArray(value)) return value.map((e) => toBson(e, depth + 1));
  const tag = Object.prototype.toString.call(value);
  if (tag === '[object Date]') return new Date(value.getTime());
  if (tag === '[object RegExp]') return new BSONRegExp(value.source, value.flags);
  const out = {};
  for (const key of Object.keys(value)) {
    const e = value[key];
    if (e !== undefined && typeof e !== 'function') out[key] = toBson(e, depth + 1);
  }
  return out;
}

function toDocument(value) {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) {
    throw new Error('can only insert objects');
  }
  return toBson(value);
}

const toFilter = (query) => (query === undefined || query === null ? {} : decodePlain(encode(toDocument(query))));

// A write error as the shell's results carry it.
const writeErrorOf = (error, index) => ({ index, code: error.code, errmsg: error.message });

function collectionApi(store, db, name) {
  return {
    // As in the old servers' shell, a refused document (E11000 on a taken
    // _id) does not fail the script: insert returns a WriteResult with its
    // writeError, or for an array a BulkWriteResult with writeErrors (an
    // ordered insert stops at the first refused document). The $eval
    // command itself succeeds.
    insert(docs) {
      const list = Array.isArray(docs) ? docs : [docs];
      const coll = store.collection(db, name, { create: true });
      let nInserted = 0;
      const writeErrors = [];
      for (const doc of list) {
        const { raw, id } = prepareForInsert(toDocument(doc));
        try {
          coll.insert(raw, id);
        } catch (error) {
          if (!(error instanceof CommandError)) throw error;
          writeErrors.push(writeErrorOf(error, nInserted));
          break;
        }
        nInserted++;
      }
      const counts = { nInserted, nUpserted: 0, nMatched: 0, nModified: 0, nRemoved: 0 };
      if (!Array.isArray(docs)) {
        if (!writeErrors.length) return counts;
        const { code, errmsg } = writeErrors[0];
        return { ...counts, writeError: { code, errmsg } };
      }
      return { ...counts, writeErrors, writeConcernErrors: [], upserted: [] };
    },
    findOne(query) {
      const coll = store.collection(db, name);
      if (!coll) return null;
      for (const [, raw] of coll.matching(toFilter(query))) return decodePlain(raw);
      return null;
    },
    count(query) {
      const coll = store.collection(db, name);
      return coll ? coll.count(toFilter(query)) : 0;
    },
  };
}

function databaseApi(store, db) {
  const api = {
    getName: () => db,
    getCollection: (name) => collectionApi(store, db, String(name)),
    toString: () => db,
  };
  return new Proxy(api, {
    get(target, prop) {
      if (typeof prop === 'symbol') return undefined;
      return Object.hasOwn(target, prop) ? target[prop] : target.getCollection(prop);
    },
  });
}

function shellGlobals(store, db) {
  return {
    db: databaseApi(store, db),
    print: () => {},
    ObjectId: function shellObjectId(hex) { return hex === undefined ? new ObjectId() : new ObjectId(hex); },
    NumberInt: function shellNumberInt(x) { return new Int32(Number(x)); },
    NumberLong: function shellNumberLong(x) { return Long.fromString(String(x)); },
    ISODate: function shellIsoDate(text) { return text === undefined ? new Date() : new Date(text); },
  };
}

function scriptText(command, name) {
  const code = command[name];
  if (typeof code === 'string') return code;
  if (code && code._bsontype === 'Code') return code.code;
  throw typeMismatch(`${name} needs a string or JavaScript code`);
}

function evalCommand(req) {
  const code = scriptText(req.command, req.name);
  const args = Array.isArray(req.command.args) ? req.command.args : [];
  const timeout = req.server.options.evalTimeoutMs;
  const context = vm.createContext(shellGlobals(req.server.store, req.db), { microtaskMode: 'afterEvaluate' });
  try {
    // As in the old server, a script may be a bare function expression.
    const source = /^\s*function\b/.test(code) ? `(${code})` : code;
    let value = new vm.Script(source, { filename: '$eval' }).runInContext(context, { timeout });
    if (typeof value === 'function') {
      context.__evalFunction = value;
      context.__evalArgs = args;
      value = new vm.Script('__evalFunction.apply(null, __evalArgs)').runInContext(context, { timeout });
    }
    return { retval: toBson(value) };
  } catch (error) {
    const text = error && typeof error === 'object' ? `${error.name || 'Error'}: ${error.message}` : String(error);
    throw new CommandError(139, 'JSInterpreterFailure', text);
  }
}

module.exports = { commands: { $eval: evalCommand, eval: evalCommand } };
