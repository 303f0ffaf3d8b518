// Clients survive a server restart: they reconnect, authenticate again, restore their listeners and
// send the writes they made while the server was away.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { get, onChildAdded, onValue, ref, set } from 'firebase/database';
import { firstMatching, newSignedInClient } from './support/sdk.mjs';
import { operatorRest, startServer } from './support/server.mjs';

let server;
let ana;
let beto;

before(async () => {
  server = await startServer();
  ana = await newSignedInClient(server);
  beto = await newSignedInClient(server);
});

after(async () => {
  await ana?.close();
  await beto?.close();
  await server?.dispose();
});

const connected = (client, wanted) =>
  firstMatching((cb) => onValue(ref(client.db, '.info/connected'), (s) => cb(s.val())), (v) => v === wanted,
    `.info/connected = ${wanted}`, 20000);

test('after a restart listeners get the changes made since, and offline writes arrive', async () => {
  await set(ref(ana.db, 'sala'), { antes: 1 });
  const added = [];
  const stopChildren = onChildAdded(ref(ana.db, 'sala'), (snapshot) => added.push(snapshot.key));
  await firstMatching((cb) => onValue(ref(ana.db, 'sala'), (s) => cb(s.val())), (v) => v?.antes === 1, 'the first value');

  // SIGTERM: a graceful stop, which exits with status 0.
  assert.deepEqual(await server.stop(), { code: 0, signal: null });
  await Promise.all([connected(ana, false), connected(beto, false)]);
  // Written while the server is away: the SDK keeps it and sends it on reconnect.
  const offlineWrite = set(ref(beto.db, 'sala/mientras'), 2);
  await server.start();
  await Promise.all([connected(ana, true), connected(beto, true)]);
  await offlineWrite;

  await set(ref(beto.db, 'sala/despues'), 3);
  const seen = await firstMatching((cb) => onValue(ref(ana.db, 'sala'), (s) => cb(s.val())),
    (v) => v?.despues === 3 && v?.mientras === 2, 'both later children', 20000);
  assert.deepEqual(seen, { antes: 1, mientras: 2, despues: 3 });
  assert.deepEqual(await operatorRest(server, 'GET', '/sala'), { antes: 1, mientras: 2, despues: 3 });
  // The restored child listener saw each child once. When ana listens again only after both later
  // writes, the SDK reports them from one value, in key order, so their order is not fixed.
  await get(ref(ana.db, 'sala'));
  stopChildren();
  assert.equal(added[0], 'antes');
  assert.deepEqual([...added].sort(), ['antes', 'despues', 'mientras']);
});
