'use strict';
// find projections. Plain inclusion and exclusion of fields (dotted paths
// too) work on the typed document, so the projected fields keep their BSON
// types and the document keeps its field order. Projections with operators
// ($slice, $elemMatch, expressions) go to the query engine.

const { Query } = require('mingo');
const { decodeTyped, decodePlain, encode } = require('./bson-values');
const { badValue } = require('./errors');

const isFlag = (v) => typeof v === 'number' || typeof v === 'boolean';

function buildTree(shape) {
  const tree = {};
  for (const path of Object.keys(shape)) {
    const parts = path.split('.');
    let node = tree;
    parts.forEach((part, i) => {
      if (i === parts.length - 1) node[part] = true;
      else node = node[part] && node[part] !== true ? node[part] : (node[part] = {});
    });
  }
  return tree;
}

function include(doc, tree) {
  const out = {};
  for (const [k, v] of Object.entries(doc)) {
    const sub = tree[k];
    if (sub === undefined) continue;
    if (sub === true) out[k] = v;
    else if (Array.isArray(v)) out[k] = v.filter(isSubDocument).map((e) => include(e, sub));
    else if (isSubDocument(v)) out[k] = include(v, sub);
  }
  return out;
}

function exclude(doc, tree) {
  const out = {};
  for (const [k, v] of Object.entries(doc)) {
    const sub = tree[k];
    if (sub === true) continue;
    if (sub === undefined) out[k] = v;
    else if (Array.isArray(v)) out[k] = v.map((e) => (isSubDocument(e) ? exclude(e, sub) : e));
    else out[k] = isSubDocument(v) ? exclude(v, sub) : v;
  }
  return out;
}

const isSubDocument = (v) => v !== null && typeof v === 'object' && !Array.isArray(v) &&
  v._bsontype === undefined && !(v instanceof Date);

// A function from a raw document to the raw projected document, or null for
// "no projection".
function projector(shape) {
  if (!shape || Object.keys(shape).length === 0) return null;
  const entries = Object.entries(shape);
  if (!entries.every(([, v]) => isFlag(v))) {
    return (rawDoc) => encode(new Query({}).find([decodePlain(rawDoc)], shape).all()[0]);
  }
  const idShown = shape._id === undefined ? true : Boolean(shape._id);
  const rest = entries.filter(([k]) => k !== '_id');
  const inclusive = rest.some(([, v]) => Boolean(v));
  if (inclusive && rest.some(([, v]) => !v)) {
    throw badValue('Cannot do exclusion on a field in an inclusion projection');
  }
  if (inclusive || (rest.length === 0 && idShown)) {
    const tree = buildTree(Object.fromEntries(rest));
    if (idShown) tree._id = true;
    return (rawDoc) => encode(include(decodeTyped(rawDoc), tree));
  }
  const tree = buildTree(Object.fromEntries(rest));
  if (!idShown) tree._id = true;
  return (rawDoc) => encode(exclude(decodeTyped(rawDoc), tree));
}

module.exports = { projector };
