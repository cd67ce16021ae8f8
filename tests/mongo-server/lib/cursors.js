'use strict';
// Open cursors of find and aggregate, shared by all connections (a driver may
// send getMore on another connection than the find).
// Touched only from the event loop thread.

const raw = require('./raw-bson');

// Largest sum of document sizes in one batch, leaving room for the reply's own fields.
const MAX_BATCH_BYTES = 16 * 1024 * 1024 - 64 * 1024;
const DEFAULT_FIRST_BATCH = 101;
const IDLE_LIMIT_MS = 10 * 60 * 1000;

class CursorRegistry {
  constructor() {
    this.open = new Map(); // id as decimal text -> cursor
    this.sweeper = setInterval(() => this.dropIdle(), 60 * 1000);
    this.sweeper.unref();
  }

  newId() {
    for (;;) {
      const id = 1 + Math.floor(Math.random() * (Number.MAX_SAFE_INTEGER - 1));
      if (!this.open.has(String(id))) return id;
    }
  }

  // Takes up to `batchSize` documents (0 or undefined: up to the byte limit).
  static takeBatch(cursor, batchSize) {
    const batch = [];
    let bytes = 0;
    while (cursor.pos < cursor.docs.length && (!batchSize || batch.length < batchSize)) {
      const doc = cursor.transform(cursor.docs[cursor.pos]);
      if (batch.length > 0 && bytes + doc.length > MAX_BATCH_BYTES) break;
      batch.push(doc);
      bytes += doc.length;
      cursor.pos++;
    }
    return batch;
  }

  // The reply to find/aggregate/listCollections. `docs` are raw documents,
  // `transform` turns one into what is sent (a projection, or nothing).
  firstBatch(ns, docs, { batchSize, singleBatch = false, transform = (d) => d }) {
    const cursor = { ns, docs, pos: 0, transform, lastUse: Date.now() };
    const batch = batchSize === 0 ? [] : CursorRegistry.takeBatch(cursor, batchSize || DEFAULT_FIRST_BATCH);
    let id = 0;
    if (!singleBatch && cursor.pos < docs.length) {
      id = this.newId();
      this.open.set(String(id), cursor);
    }
    return reply('firstBatch', batch, id, ns);
  }

  // The reply to getMore, or null when the cursor is not open for this namespace.
  nextBatch(id, ns, batchSize) {
    const cursor = this.open.get(String(id));
    if (!cursor || cursor.ns !== ns) return null;
    cursor.lastUse = Date.now();
    const batch = CursorRegistry.takeBatch(cursor, batchSize);
    let replyId = id;
    if (cursor.pos >= cursor.docs.length) {
      this.open.delete(String(id));
      replyId = 0;
    }
    return reply('nextBatch', batch, replyId, ns);
  }

  kill(id) {
    return this.open.delete(String(id));
  }

  dropIdle() {
    const now = Date.now();
    for (const [id, cursor] of this.open) if (now - cursor.lastUse > IDLE_LIMIT_MS) this.open.delete(id);
  }
}

function reply(batchName, batch, id, ns) {
  const cursor = raw.document([raw.array(batchName, batch), raw.int64('id', id), raw.string('ns', ns)]);
  return raw.document([raw.embedded('cursor', cursor), raw.double('ok', 1)]);
}

module.exports = { CursorRegistry };
