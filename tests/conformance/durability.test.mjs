// A server killed with SIGKILL under a write load keeps every write it acknowledged, and no
// multi-location update is half applied.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { ref, update } from 'firebase/database';
import { newSignedInClient } from './support/sdk.mjs';
import { operatorRest, startServer } from './support/server.mjs';

let server;

before(async () => { server = await startServer(); });
after(async () => { await server?.dispose(); });

test('every acknowledged write survives a SIGKILL, and none is torn', async () => {
  const writers = await Promise.all([0, 1, 2, 3].map(() => newSignedInClient(server)));
  const acknowledged = writers.map(() => []);
  let killed = false;
  // Each client keeps several updates in flight; each update writes the same value to two
  // locations, so a torn one shows as a mismatch.
  const load = writers.map((client, w) => (async () => {
    const padding = 'x'.repeat(200 + 50 * w);
    for (let i = 0; !killed; i += 8) {
      await Promise.all([...Array(8).keys()].map(async (k) => {
        const n = i + k;
        const value = { n, padding };
        await update(ref(client.db, `carga/${w}`), { [`a/${n}`]: value, [`b/${n}`]: value });
        if (!killed) acknowledged[w].push(n);
      }));
    }
  })());
  // Kill once the load is well under way.
  while (acknowledged.reduce((sum, list) => sum + list.length, 0) < 400) {
    await new Promise((resolve) => setImmediate(resolve));
  }
  const exit = await server.stop('SIGKILL');
  killed = true;
  assert.equal(exit.signal, 'SIGKILL');
  // The clients would send their unacknowledged writes again on reconnect; close them first so the
  // state after restart is only what the server kept.
  await Promise.all(writers.map((client) => client.close()));
  void load;

  await server.start();
  const kept = (await operatorRest(server, 'GET', '/carga')) ?? {};
  for (let w = 0; w < writers.length; ++w) {
    const a = kept[w]?.a ?? {};
    const b = kept[w]?.b ?? {};
    for (const n of acknowledged[w]) {
      assert.ok(a[n] && b[n], `client ${w} write ${n} was acknowledged but is missing`);
    }
    assert.deepEqual(Object.keys(a).sort(), Object.keys(b).sort(), `client ${w} has a torn update`);
    for (const n of Object.keys(a)) assert.deepEqual(a[n], b[n]);
  }
  assert.ok(acknowledged.every((list) => list.length > 0));
});
