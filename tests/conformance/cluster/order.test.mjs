// Three nodes on one PostgreSQL: every listener on every node sees each location change in the
// order of the shared log, and concurrent transactions and increments across nodes lose and
// double nothing.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { increment, onValue, ref, runTransaction, set } from 'firebase/database';
import { newSignedInClient } from '../support/sdk.mjs';
import { operatorRest } from '../support/server.mjs';
import { ClusterServer } from './support/cluster.mjs';
import { converged } from './support/load.mjs';
import { logRows } from './support/log.mjs';
import { waitFor } from './support/postgres.mjs';

let cluster;
const clients = [];

before(async () => { cluster = await new ClusterServer().start(); });
after(async () => {
  await Promise.all(clients.map((c) => c.close()));
  await cluster?.dispose();
});

// A node hashes two passwords at once and refuses a sign-up that waits 3 s for one
// (too-many-requests), as a loaded machine's queue of ten per node would: sign-ups go in rounds of
// two per node (clients take the nodes in turn).
const hashesPerNode = 2;

async function signedIn(count) {
  const made = [];
  const round = hashesPerNode * cluster.nodes.length;
  while (made.length < count) {
    const size = Math.min(round, count - made.length);
    made.push(...await Promise.all([...Array(size)].map(() => newSignedInClient(cluster))));
  }
  clients.push(...made);
  return made;
}

test('per-location order is the log order on every listener of every node', async () => {
  const locations = [...Array(10).keys()].map((k) => `orden/l${k}`);
  const rounds = 40;
  const [writers, listeners] = [await signedIn(6), await signedIn(6)]; // both spread over the 3 nodes
  const seen = listeners.map(() => Object.fromEntries(locations.map((l) => [l, []])));
  // Listening before the writes start: each listener's first call is the empty location.
  await Promise.all(listeners.flatMap((client, c) => locations.map((location) => new Promise((resolve) => {
    onValue(ref(client.db, location), (snapshot) => {
      if (snapshot.exists()) seen[c][location].push(snapshot.val());
      resolve();
    });
  }))));

  await Promise.all(writers.map(async (client, w) => {
    for (let i = 0; i < rounds; ++i) {
      await Promise.all(locations.map((location) => set(ref(client.db, location), `${w}:${i}`)));
    }
  }));
  const total = writers.length * rounds;
  const fromLog = Object.fromEntries(locations.map((l) => [l, []]));
  for (const row of await logRows(cluster.pg)) {
    const location = row.path.slice(1);
    if (fromLog[location]) fromLog[location].push(row.entry[0][1]);
  }
  for (const location of locations) assert.equal(fromLog[location].length, total, location);
  await waitFor(() => seen.every((s) => locations.every((l) => s[l].length >= total)), 'every push', 30_000);
  for (const [c, s] of seen.entries()) {
    for (const location of locations) assert.deepEqual(s[location], fromLog[location], `listener ${c} at ${location}`);
  }
});

test('30 clients across the nodes: transactions and increments lose and double nothing', async () => {
  const people = await signedIn(30);
  const each = 5;
  await Promise.all(people.map(async (client) => {
    for (let i = 0; i < each; ++i) {
      // Thirty writers on one value: the SDK gives up after 25 stale rounds, and the person tries again.
      for (;;) {
        try {
          assert.ok((await runTransaction(ref(client.db, 'cuentas/transaccion'), (value) => (value ?? 0) + 1)).committed);
          break;
        } catch (error) {
          if (error.message !== 'maxretry') throw error;
        }
      }
      await set(ref(client.db, `cuentas/incremento/${i % 2}`), increment(1));
    }
  }));
  const total = people.length * each;
  // Every node holds the same tree.
  const stored = (await converged(cluster.nodes)).cuentas;
  assert.equal(stored.transaccion, total);
  assert.equal(stored.incremento[0] + stored.incremento[1], total);
  const rows = (await logRows(cluster.pg)).filter((row) => row.path === '/cuentas/transaccion');
  assert.deepEqual(rows.map((row) => row.entry[0][1]), [...Array(total).keys()].map((n) => n + 1));
});

test('a node writes a snapshot once the log outgrows 8 MiB, and a new node starts from it', async () => {
  const big = 'x'.repeat(1024 * 1024);
  for (let i = 0; i < 10; ++i) await operatorRest(cluster.nodes[i % 3], 'PUT', `/grande/${i}`, big);
  const snapshotSeq = await waitFor(async () => Number(await cluster.pg.primary.sql(
    'SELECT COALESCE(max(last_seq), 0) FROM tree_snapshot')), 'a snapshot', 30_000);
  assert.ok(snapshotSeq > 0);
  await operatorRest(cluster.nodes[0], 'PUT', '/grande/despues', 'y');
  const fresh = await cluster.addNode();
  assert.match(fresh.log, /loaded up to log entry \d+/);
  const tree = await converged([...cluster.nodes]);
  assert.equal(Object.keys(tree.grande).length, 11);
});
