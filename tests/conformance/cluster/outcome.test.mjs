// Commits that wait for the synchronous standby: nothing is pushed or acknowledged meanwhile, and
// a batch whose COMMIT lost its connection is looked up before it is acknowledged (found: once;
// not found after a failover: sequenced again, once).

import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { onValue, ref, set } from 'firebase/database';
import { newSignedInClient } from '../support/sdk.mjs';
import { operatorRest } from '../support/server.mjs';
import { ClusterServer } from './support/cluster.mjs';
import { logRows } from './support/log.mjs';
import { PostgresPair, waitFor } from './support/postgres.mjs';
import { FaultProxy } from './support/proxy.mjs';

let cluster;
let proxy;
let clients = [];

afterEach(async () => {
  await Promise.all(clients.map((c) => c.close()));
  clients = [];
  await cluster?.dispose();
  await proxy?.stop();
  proxy = null;
});

// A set whose acknowledgement is recorded, not awaited.
function tracked(client, path, value) {
  const write = { acknowledged: false };
  write.done = set(ref(client.db, path), value).then(() => { write.acknowledged = true; });
  return write;
}

test('with the standby down no write is pushed or acknowledged; once it is back each arrives once', async () => {
  cluster = await new ClusterServer().start();
  const writers = await Promise.all([0, 1, 2].map(() => newSignedInClient(cluster)));
  const listeners = await Promise.all([0, 1, 2].map(() => newSignedInClient(cluster)));
  clients = [...writers, ...listeners];
  const seen = listeners.map(() => []);
  await Promise.all(listeners.map((client, c) => new Promise((resolve) => {
    onValue(ref(client.db, 'fantasma'), (snapshot) => {
      if (snapshot.exists()) seen[c].push(snapshot.val());
      resolve();
    });
  })));

  await cluster.pg.standby.stop();
  const writes = writers.map((client, w) => tracked(client, `fantasma/${w}`, w));
  // One node's batch is in COMMIT, waiting for the standby, and the others wait for the head it holds.
  await waitFor(async () => (await cluster.pg.waitingCommits()) === 1 && (await cluster.pg.waitingForLocks()) === 2,
    'a commit waiting for the standby and two batches waiting for it');
  assert.deepEqual(writes.map((w) => w.acknowledged), [false, false, false]);
  assert.deepEqual(seen, [[], [], []]);
  for (const node of cluster.nodes) assert.equal(await operatorRest(node, 'GET', '/fantasma'), null, node.name);

  await cluster.pg.standby.start();
  await Promise.all(writes.map((w) => w.done));
  const all = { 0: 0, 1: 1, 2: 2 };
  await waitFor(() => seen.every((s) => JSON.stringify(s.at(-1)) === JSON.stringify(Object.values(all))),
    'every listener to have the three writes');
  const rows = (await logRows(cluster.pg)).filter((row) => row.path.startsWith('/fantasma'));
  assert.equal(rows.length, 3);
});

test('a COMMIT whose connection is cut is looked up, found and acknowledged once', async () => {
  const pg = await new PostgresPair().start();
  proxy = await new FaultProxy(pg.primary.port).start();
  cluster = await new ClusterServer([], { nodes: 1, url: (pair) => pair.urlThrough(proxy.port) }).start(pg);
  const [node] = cluster.nodes;
  const [client] = clients = [await newSignedInClient(cluster)];

  await pg.standby.stop();
  const write = tracked(client, 'incierto', 1);
  await waitFor(async () => (await pg.waitingCommits()) >= 1, 'the commit to wait for the standby');
  proxy.cut();
  await waitFor(() => node.log.includes('looking it up'), 'the node to look its batch up');
  assert.equal(write.acknowledged, false);
  await pg.standby.start();
  await write.done;
  assert.match(node.log, /batch \S+ was committed/);
  assert.equal((await logRows(pg)).filter((row) => row.path === '/incierto').length, 1);
  assert.equal(await operatorRest(node, 'GET', '/incierto'), 1);
});

test('a COMMIT lost with the primary is not found on the promoted standby and is sequenced again', async () => {
  cluster = await new ClusterServer([], { nodes: 1 }).start();
  const { pg } = cluster;
  const [node] = cluster.nodes;
  const [client] = clients = [await newSignedInClient(cluster)];

  await pg.standby.stop();
  const write = tracked(client, 'perdido', 1);
  await waitFor(async () => (await pg.waitingCommits()) >= 1, 'the commit to wait for the standby');
  await pg.primary.kill();
  await pg.standby.start();
  await pg.promote();
  await write.done;
  assert.match(node.log, /batch \S+ was not committed; it is sequenced again/);
  assert.equal((await logRows(pg, pg.standby)).filter((row) => row.path === '/perdido').length, 1);
  assert.equal(await operatorRest(node, 'GET', '/perdido'), 1);
});
