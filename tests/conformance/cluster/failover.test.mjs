// A node killed under load, and the PostgreSQL primary killed and its standby promoted: every
// acknowledged write is kept, none is torn, and every node ends with the same tree.

import assert from 'node:assert/strict';
import { afterEach, test } from 'node:test';
import { newSignedInClient } from '../support/sdk.mjs';
import { ClusterServer } from './support/cluster.mjs';
import { logRows } from './support/log.mjs';
import { WriteLoad, converged } from './support/load.mjs';

let cluster;
let clients = [];

afterEach(async () => {
  await Promise.all(clients.map((c) => c.close()));
  clients = [];
  await cluster?.dispose();
});

// Six writers, two on each node (writer w on node w % 3).
async function startLoad() {
  cluster = await new ClusterServer().start();
  clients = await Promise.all([...Array(6)].map(() => newSignedInClient(cluster)));
  const load = new WriteLoad(clients);
  await load.more([0, 1, 2, 3, 4, 5], 40, 'the load to start');
  return load;
}

test('kill -9 of a node: the others go on, nothing acknowledged is lost, it comes back equal', async () => {
  const load = await startLoad();
  const [, victim] = cluster.nodes;
  const killedAt = Date.now();
  await victim.stop('SIGKILL');
  // The other nodes' writers keep being acknowledged.
  const others = [0, 2, 3, 5];
  await load.more(others, 40, 'acknowledgements on the other nodes');
  const stall = Math.max(...others.map((w) => load.ackTimes[w].find((t) => t > killedAt) - killedAt));
  // Beside the longest gap between two acknowledgements of the same writers before the kill.
  const before = Math.max(...others.map((w) => {
    const times = load.ackTimes[w].filter((t) => t <= killedAt);
    return Math.max(...times.slice(1).map((t, i) => t - times[i]));
  }));
  console.log(`node kill: longest wait of another node's writer for its next ack: ${stall} ms `
    + `(longest gap before the kill ${before} ms, ratio ${(stall / before).toFixed(2)})`);
  await load.stop(others);
  // The killed node's clients would send again what it never acknowledged: close them.
  await Promise.all([1, 4].map((w) => clients[w].close()));
  clients = clients.filter((_, w) => w !== 1 && w !== 4);
  await victim.start();
  const tree = await converged(cluster.nodes);
  for (const node of cluster.nodes) await load.check(node);
  assert.ok(Object.keys(tree.carga).length === 6);
});

test('kill -9 of the primary and promotion of the standby: every acknowledged write is kept', async () => {
  const load = await startLoad();
  const acknowledgedBefore = load.total();
  const killedAt = Date.now();
  await cluster.pg.primary.kill();
  await cluster.pg.promote();
  const promotedAt = Date.now();
  const all = [0, 1, 2, 3, 4, 5];
  await load.more(all, 20, 'acknowledgements after the promotion');
  const resumed = Math.min(...all.map((w) => load.ackTimes[w].find((t) => t > promotedAt)));
  console.log(`failover: no acknowledgement for ${resumed - killedAt} ms (promotion took ${promotedAt - killedAt} ms)`);
  await load.stop(all);
  assert.ok(load.total() > acknowledgedBefore);

  const rows = await logRows(cluster.pg, cluster.pg.standby);
  assert.deepEqual(rows.map((row) => row.seq), rows.map((_, i) => i + 1), 'the log has a gap');
  const tree = await converged(cluster.nodes);
  for (const node of cluster.nodes) await load.check(node);
  // A node starting now loads the same tree from the promoted standby.
  const fresh = await cluster.addNode();
  assert.deepEqual(await converged([fresh, cluster.nodes[0]]), tree);
});
