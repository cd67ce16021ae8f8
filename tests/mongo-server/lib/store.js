'use strict';
// The in-memory databases. A collection keeps each document as its encoded
// BSON bytes in a map from the _id key, in insertion order.
// The server is single-threaded (one event loop): no locks are needed.

const { Query } = require('mingo');
const { CommandError, badValue } = require('./errors');
const { decodePlain, idKey, showValue } = require('./bson-values');

class Collection {
  constructor(db, name) {
    this.db = db;
    this.name = name;
    this.docs = new Map(); // idKey -> raw BSON
  }

  get ns() { return `${this.db}.${this.name}`; }

  duplicateKeyError(id) {
    const error = new CommandError(11000, 'DuplicateKey',
      `E11000 duplicate key error collection: ${this.ns} index: _id_ dup key: { _id: ${showValue(id)} }`);
    error.keyPattern = { _id: 1 };
    error.keyValue = { _id: id };
    return error;
  }

  // Adds a document whose first element is _id; throws the server's E11000
  // error when the _id is taken.
  insert(raw, id) {
    const key = idKey(id);
    if (this.docs.has(key)) throw this.duplicateKeyError(id);
    this.docs.set(key, Buffer.from(raw)); // own copy: the message buffer is not kept alive
  }

  // Documents matching a plain filter, as [key, raw] pairs. A filter that is
  // only an _id equality is answered from the map.
  *matching(filter) {
    const keys = Object.keys(filter || {});
    if (keys.length === 0) {
      yield* this.docs.entries();
      return;
    }
    if (keys.length === 1 && keys[0] === '_id' && isDirectId(filter._id)) {
      const key = idKey(filter._id);
      const raw = this.docs.get(key);
      if (raw) yield [key, raw];
      return;
    }
    const query = compileFilter(filter);
    for (const [key, raw] of this.docs) {
      if (query.test(decodePlain(raw))) yield [key, raw];
    }
  }

  count(filter) {
    if (!filter || Object.keys(filter).length === 0) return this.docs.size;
    let n = 0;
    const matches = this.matching(filter);
    while (!matches.next().done) n++;
    return n;
  }
}

// The query engine's complaints about a filter are the client's error.
function compileFilter(filter) {
  try {
    return new Query(filter);
  } catch (error) {
    throw badValue(error.message);
  }
}

// An _id value that matches by plain equality (not an operator document,
// regex or array, which the query engine must judge).
function isDirectId(v) {
  if (v === null || typeof v !== 'object') return true;
  if (v instanceof Date) return true;
  return ['ObjectId', 'Long', 'Int32', 'Double'].includes(v._bsontype);
}

function checkDatabaseName(name) {
  if (typeof name !== 'string' || name === '' || name.length >= 64 || /[/\\. "$\0]/.test(name)) {
    throw new CommandError(73, 'InvalidNamespace', `Invalid database name: '${name}'`);
  }
}

function checkCollectionName(name) {
  if (typeof name !== 'string' || name === '' || name.includes('$') || name.includes('\0') || name.startsWith('.')) {
    throw new CommandError(73, 'InvalidNamespace', `Invalid collection name: ${name}`);
  }
}

class Store {
  constructor() {
    this.databases = new Map(); // name -> Map(collection name -> Collection)
  }

  // The collection, or null when it does not exist and `create` is false.
  collection(db, name, { create = false } = {}) {
    checkDatabaseName(db);
    checkCollectionName(name);
    let colls = this.databases.get(db);
    if (!colls) {
      if (!create) return null;
      colls = new Map();
      this.databases.set(db, colls);
    }
    let coll = colls.get(name);
    if (!coll && create) {
      coll = new Collection(db, name);
      colls.set(name, coll);
    }
    return coll || null;
  }

  collections(db) {
    checkDatabaseName(db);
    return [...(this.databases.get(db) || new Map()).values()];
  }

  drop(db, name) {
    const colls = this.databases.get(db);
    if (!colls || !colls.delete(name)) return false;
    if (colls.size === 0) this.databases.delete(db);
    return true;
  }

  dropDatabase(db) {
    checkDatabaseName(db);
    this.databases.delete(db);
  }
}

module.exports = { Store, Collection, compileFilter };
