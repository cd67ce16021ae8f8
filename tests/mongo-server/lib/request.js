'use strict';
// One command as the handlers see it: its database, its decoded body, and
// the statements of its document sequences.

const { decodeTyped, decodePlain, encode } = require('./bson-values');
const { typeMismatch, failedToParse } = require('./errors');

// A statement or document of a command (an element of insert's "documents",
// update's "updates"...), decoded only as far as the handler asks.
class Item {
  constructor({ raw = null, plain = null, typed = null }) {
    this.rawBytes = raw;
    this.plainValue = plain;
    this.typedValue = typed;
  }
  get raw() { return this.rawBytes || (this.rawBytes = encode(this.typedValue)); }
  get plain() { return this.plainValue || (this.plainValue = decodePlain(this.raw)); }
  get typed() { return this.typedValue || (this.typedValue = decodeTyped(this.raw)); }
}

class Request {
  constructor({ db, name, command, rawBody, sequences = new Map(), connection, server }) {
    this.db = db;
    this.name = name;
    this.command = command; // plain-decoded body
    this.rawBody = rawBody;
    this.sequences = sequences; // identifier -> [raw document]
    this.connection = connection;
    this.server = server;
    this.typedBody = null;
  }

  get typed() { return this.typedBody || (this.typedBody = decodeTyped(this.rawBody)); }

  // The collection name that the command names as its value.
  collectionName() {
    const name = this.command[this.name];
    if (typeof name !== 'string') throw typeMismatch(`collection name has invalid type ${typeof name}`);
    return name;
  }

  // The statements in `field`: from a document sequence, or from the body's array.
  items(field) {
    const sequence = this.sequences.get(field);
    const inBody = this.command[field];
    if (sequence && inBody !== undefined) throw failedToParse(`Duplicate field '${field}'`);
    if (sequence) return sequence.map((raw) => new Item({ raw }));
    if (!Array.isArray(inBody)) throw typeMismatch(`BSON field '${this.name}.${field}' is missing or not an array`);
    const typed = this.typed[field];
    return inBody.map((plain, i) => {
      if (plain === null || typeof plain !== 'object' || Array.isArray(plain)) {
        throw typeMismatch(`BSON field '${this.name}.${field}.${i}' is not a document`);
      }
      return new Item({ plain, typed: typed[i] });
    });
  }
}

module.exports = { Request, Item };
