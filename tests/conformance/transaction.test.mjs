// Transactions from two contending clients: compare-and-set by hash, retried on datastale.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { get, onValue, ref, runTransaction } from 'firebase/database';
import { newSignedInClient } from './support/sdk.mjs';
import { operatorRest, startServer } from './support/server.mjs';

let server;
let clients = [];

before(async () => {
  server = await startServer();
  clients = [await newSignedInClient(server), await newSignedInClient(server)];
});

after(async () => {
  for (const client of clients) await client.close();
  await server?.dispose();
});

test('two clients incrementing one counter lose no increment', async () => {
  const perClient = 25;
  const increment = (client) => runTransaction(ref(client.db, 'contador'), (value) => (value ?? 0) + 1);
  const runs = clients.map(async (client) => {
    const results = [];
    // Several in flight at once per client, so the clients really contend.
    for (let i = 0; i < perClient; i += 5) {
      results.push(...await Promise.all([0, 1, 2, 3, 4].map(() => increment(client))));
    }
    return results;
  });
  const results = (await Promise.all(runs)).flat();
  assert.ok(results.every((r) => r.committed));
  const total = clients.length * perClient;
  assert.equal(await operatorRest(server, 'GET', '/contador'), total);
  assert.equal((await get(ref(clients[1].db, 'contador'))).val(), total);
  // Every committed value is distinct: no two transactions saw the same starting value.
  assert.equal(new Set(results.map((r) => r.snapshot.val())).size, total);
});

test('a transaction on a listened location starts from the server value and can abort', async () => {
  await operatorRest(server, 'PUT', '/saldo', { euros: 10 });
  const listened = ref(clients[0].db, 'saldo');
  const unsubscribe = onValue(listened, () => {});
  try {
    const spend = await runTransaction(listened, (value) => (value && value.euros >= 4 ? { euros: value.euros - 4 } : value));
    assert.equal(spend.committed, true);
    assert.deepEqual(spend.snapshot.val(), { euros: 6 });
    const aborted = await runTransaction(listened, () => undefined);
    assert.equal(aborted.committed, false);
    assert.deepEqual(await operatorRest(server, 'GET', '/saldo'), { euros: 6 });
  } finally {
    unsubscribe();
  }
});
