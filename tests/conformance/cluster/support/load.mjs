// A write load for kill and failover tests: each writer keeps several updates in flight, each
// writing the same value to two locations (a torn one shows as a mismatch), and records what was
// acknowledged and when.

import assert from 'node:assert/strict';
import { ref, update } from 'firebase/database';
import { operatorRest } from '../../support/server.mjs';
import { waitFor } from './postgres.mjs';

export class WriteLoad {
  constructor(writers) {
    this.writers = writers;
    this.acknowledged = writers.map(() => []);
    this.ackTimes = writers.map(() => []);
    this.stopped = false;
    this.loops = writers.map((client, w) => (async () => {
      for (let i = 0; !this.stopped; i += 4) {
        await Promise.all([0, 1, 2, 3].map(async (k) => {
          const n = i + k;
          const value = { n, relleno: 'x'.repeat(100) };
          await update(ref(client.db, `carga/${w}`), { [`a/${n}`]: value, [`b/${n}`]: value });
          this.acknowledged[w].push(n);
          this.ackTimes[w].push(Date.now());
        }));
      }
    })());
  }

  total() { return this.acknowledged.reduce((sum, list) => sum + list.length, 0); }

  // Until each of `writers` (indexes) has `count` more acknowledgements than now.
  async more(writers, count, what) {
    const base = writers.map((w) => this.acknowledged[w].length);
    await waitFor(() => writers.every((w, i) => this.acknowledged[w].length >= base[i] + count), what, 60_000);
  }

  // Stops starting updates and waits for those of `writers` still in flight.
  async stop(writers) {
    this.stopped = true;
    await Promise.all(writers.map((w) => this.loops[w]));
  }

  // Every acknowledged write is on `node`, and no update is torn.
  async check(node) {
    const stored = (await operatorRest(node, 'GET', '/carga')) ?? {};
    for (const [w, list] of this.acknowledged.entries()) {
      const { a = {}, b = {} } = stored[w] ?? {};
      for (const n of list) assert.ok(a[n] && b[n], `${node.name}: acknowledged write ${w}/${n} is missing`);
      assert.deepEqual(Object.keys(a).sort(), Object.keys(b).sort(), `${node.name}: a torn update of writer ${w}`);
    }
    return stored;
  }
}

// Every node holds the same tree (each applies the log on its own: wait until they agree).
export async function converged(nodes) {
  let trees = [];
  await waitFor(async () => {
    trees = await Promise.all(nodes.map((node) => operatorRest(node, 'GET', '/')));
    return trees.every((tree) => JSON.stringify(tree) === JSON.stringify(trees[0]));
  }, 'the nodes to agree', 30_000);
  return trees[0];
}
