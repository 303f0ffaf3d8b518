// quorrelctl reads and writes a cluster's tree through any of its nodes.

import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { after, before, test } from 'node:test';
import { promisify } from 'node:util';
import { ClusterServer } from './support/cluster.mjs';

const run = promisify(execFile);
const quorrelctl = process.env.QUORRELCTL;
let cluster;

before(async () => { cluster = await new ClusterServer([], { nodes: 2, freshReads: true }).start(); });
after(async () => { await cluster?.dispose(); });

async function ctl(node, ...args) {
  const { stdout } = await run(quorrelctl, ['tree', ...args, '--server', node.url, '--data', cluster.dataDir]);
  return stdout.trim();
}

test('a set through one node is read, exported and deleted through the other', async () => {
  const [first, second] = cluster.nodes;
  await ctl(first, 'set', '/grupos/g1', '{"Nombre":"Amigos","Presupuesto":20}');
  assert.deepEqual(JSON.parse(await ctl(second, 'get', '/grupos/g1')), { Nombre: 'Amigos', Presupuesto: 20 });
  await ctl(second, 'update', '/grupos/g1', '{"Presupuesto":30}');
  assert.deepEqual(JSON.parse(await ctl(first, 'export')), { grupos: { g1: { Nombre: 'Amigos', Presupuesto: 30 } } });
  await ctl(first, 'delete', '/grupos');
  assert.equal(await ctl(second, 'get', '/grupos'), 'null');
});
