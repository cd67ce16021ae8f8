'use strict';
// drop, dropDatabase and listCollections.

const { Query } = require('mingo');
const { CommandError, badValue } = require('../errors');
const { encode, toNumber } = require('../bson-values');

function drop(req) {
  const name = req.collectionName();
  const coll = req.server.store.collection(req.db, name);
  if (!coll || !req.server.store.drop(req.db, name)) throw new CommandError(26, 'NamespaceNotFound', 'ns not found');
  return { nIndexesWas: 1, ns: coll.ns };
}

function dropDatabase(req) {
  req.server.store.dropDatabase(req.db);
  return { dropped: req.db };
}

function listCollections(req) {
  const c = req.command;
  const nameOnly = c.nameOnly === true;
  let infos = req.server.store.collections(req.db).map((coll) => (nameOnly
    ? { name: coll.name, type: 'collection' }
    : {
      name: coll.name,
      type: 'collection',
      options: {},
      info: { readOnly: false },
      idIndex: { v: 2, key: { _id: 1 }, name: '_id_' },
    }));
  if (c.filter && Object.keys(c.filter).length) {
    try {
      infos = new Query(c.filter).find(infos).all();
    } catch (error) {
      throw badValue(error.message);
    }
  }
  const batchSize = c.cursor && typeof c.cursor === 'object' ? toNumber(c.cursor.batchSize) : undefined;
  return req.server.cursors.firstBatch(`${req.db}.$cmd.listCollections`, infos.map((i) => encode(i)), { batchSize });
}

module.exports = { commands: { drop, dropDatabase, listCollections } };
