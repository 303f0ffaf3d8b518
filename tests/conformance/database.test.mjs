// Reads, writes, queries and listeners of the official SDK against quorrel-server.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  child, equalTo, get, limitToFirst, onChildAdded, onDisconnect, onValue, orderByChild, orderByKey, push, query, ref,
  remove, set, update,
} from 'firebase/database';
import { firstMatching, newClient, newSignedInClient } from './support/sdk.mjs';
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

describe('writes and reads', () => {
  test('set, update, push and remove are what another client and the server see', async () => {
    const group = ref(ana.db, 'grupos/g1');
    await set(group, { Nombre: 'Amigos', Miembros: ['ana', 'beto'], Presupuesto: 20 });
    await update(group, { Presupuesto: 30, 'Ajustes/Fecha': '2026-12-24' });
    const message = await push(child(group, 'Mensajes'), { Texto: 'hola' });
    assert.match(message.key, /^[-0-9A-Za-z_]{20}$/);

    const seen = (await get(ref(beto.db, 'grupos/g1'))).val();
    assert.deepEqual(seen, {
      Nombre: 'Amigos',
      Miembros: ['ana', 'beto'],
      Presupuesto: 30,
      Ajustes: { Fecha: '2026-12-24' },
      Mensajes: { [message.key]: { Texto: 'hola' } },
    });
    // A written list is stored as children "0", "1", … on the server.
    assert.deepEqual(await operatorRest(server, 'GET', '/grupos/g1/Miembros'), { 0: 'ana', 1: 'beto' });

    await remove(child(group, 'Mensajes'));
    await set(child(group, 'Presupuesto'), null);
    const afterRemoval = await get(ref(beto.db, 'grupos/g1'));
    assert.equal(afterRemoval.child('Mensajes').exists(), false);
    assert.equal(afterRemoval.child('Presupuesto').exists(), false);
    assert.equal(afterRemoval.child('Nombre').val(), 'Amigos');
  });

  test('the server limits in the key order the SDK uses: integer keys numerically, then strings', async () => {
    await set(ref(ana.db, 'orden'), { b: 1, 10: 1, a: 1, 9: 1, '-1': 1, '007': 1, 2147483648: 1 });
    const firstKeys = async (count) => {
      const keys = [];
      (await get(query(ref(beto.db, 'orden'), orderByKey(), limitToFirst(count)))).forEach((c) => { keys.push(c.key); });
      return keys;
    };
    assert.deepEqual(await firstKeys(4), ['-1', '007', '9', '10']);
    assert.deepEqual(await firstKeys(5), ['-1', '007', '9', '10', '2147483648']);
  });
});

describe('queries', () => {
  const users = {
    u1: { Correo: 'ana@example.com', Nombre: 'Ana' },
    u2: { Correo: 'beto@example.com', Nombre: 'Beto' },
    u3: { Correo: 'cata@example.com', Nombre: 'Cata' },
  };

  test('orderByChild + equalTo gets only the matching children', async () => {
    await set(ref(ana.db, 'usuarios'), users);
    const found = await get(query(ref(beto.db, 'usuarios'), orderByChild('Correo'), equalTo('beto@example.com')));
    assert.deepEqual(found.val(), { u2: users.u2 });
    const none = await get(query(ref(beto.db, 'usuarios'), orderByChild('Correo'), equalTo('nadie@example.com')));
    assert.equal(none.exists(), false);
  });

  test('a listened orderByChild + equalTo query follows children entering and leaving it', async () => {
    await set(ref(ana.db, 'usuarios'), users);
    const byMail = query(ref(beto.db, 'usuarios'), orderByChild('Correo'), equalTo('dani@example.com'));
    const results = [];
    const unsubscribe = onValue(byMail, (snapshot) => results.push(snapshot.val()));
    try {
      await firstMatching((cb) => onValue(byMail, (s) => cb(s.val())), (v) => v === null, 'the empty result');
      await set(ref(ana.db, 'usuarios/u4'), { Correo: 'dani@example.com', Nombre: 'Dani' });
      await firstMatching((cb) => onValue(byMail, (s) => cb(s.val())), (v) => v?.u4?.Nombre === 'Dani', 'u4');
      await update(ref(ana.db, 'usuarios/u4'), { Correo: 'daniel@example.com' });
      await firstMatching((cb) => onValue(byMail, (s) => cb(s.val())), (v) => v === null, 'u4 leaving');
      // Changes elsewhere never showed up in the filtered result.
      assert.ok(results.every((v) => v === null || Object.keys(v).join() === 'u4'), JSON.stringify(results));
    } finally {
      unsubscribe();
    }
  });
});

describe('child listeners', () => {
  test('onChildAdded gives existing children once, then additions, and nothing on removal', async () => {
    await set(ref(ana.db, 'sala'), { a: 1, b: 2 });
    const added = [];
    let sawC;
    let sawExisting;
    const cAdded = new Promise((resolve) => { sawC = resolve; });
    const existingReported = new Promise((resolve) => { sawExisting = resolve; });
    const unsubscribe = onChildAdded(ref(beto.db, 'sala'), (snapshot) => {
      added.push(snapshot.key);
      if (snapshot.key === 'b') sawExisting();
      if (snapshot.key === 'c') sawC();
    });
    try {
      // The removal goes over another connection: only once the listener has its first data is
      // there an 'a' for it to have reported.
      await existingReported;
      await remove(ref(ana.db, 'sala/a'));
      await set(ref(ana.db, 'sala/c'), 3);
      await cAdded;
      // A read after the addition passes through the same connection, so every event is in.
      await get(ref(beto.db, 'sala'));
      assert.deepEqual(added, ['a', 'b', 'c']);
    } finally {
      unsubscribe();
    }
  });
});

describe('access', () => {
  test('without a token reads and writes are refused with permission_denied', async () => {
    const stranger = newClient(server);
    try {
      await assert.rejects(set(ref(stranger.db, 'grupos/g9'), { Nombre: 'x' }), /permission.denied/i);
      await assert.rejects(get(ref(stranger.db, 'grupos')), /permission.denied/i);
      assert.equal((await get(ref(ana.db, 'grupos/g9'))).exists(), false);
    } finally {
      await stranger.close();
    }
  });
});

describe('onDisconnect', () => {
  test('operations queued by a client run when its connection closes, and cancelled ones do not', async () => {
    const leaving = await newSignedInClient(server);
    const presence = ref(leaving.db, `presencia/${leaving.user.uid}`);
    await set(presence, 'conectado');
    await onDisconnect(presence).set('desconectado');
    await onDisconnect(ref(leaving.db, 'presencia/visto')).update({ ultimo: leaving.user.uid });
    const cancelled = ref(leaving.db, 'presencia/cancelado');
    await onDisconnect(cancelled).set(true);
    await onDisconnect(cancelled).cancel();
    await leaving.close();

    const watched = ref(ana.db, `presencia/${leaving.user.uid}`);
    await firstMatching((cb) => onValue(watched, (s) => cb(s.val())), (v) => v === 'desconectado', 'the onDisconnect set');
    const presenceNow = (await get(ref(ana.db, 'presencia'))).val();
    assert.equal(presenceNow.visto.ultimo, leaving.user.uid);
    assert.equal(presenceNow.cancelado, undefined);
  });
});
