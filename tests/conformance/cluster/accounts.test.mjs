// Accounts are the cluster's, not a node's: an account made through one node signs in through
// another, and a password change through one node ends the older sessions' tokens on the other.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { signInWithEmailAndPassword, updatePassword } from 'firebase/auth';
import { newClient, newSignedInClient } from '../support/sdk.mjs';
import { ClusterServer } from './support/cluster.mjs';
import { waitFor } from './support/postgres.mjs';

let cluster;
const clients = [];

before(async () => { cluster = await new ClusterServer([], { nodes: 2 }).start(); });
after(async () => {
  await Promise.all(clients.map((c) => c.close()));
  await cluster?.dispose();
});

test('an account made on one node signs in on the other, and a password change there ends its old tokens',
  async () => {
    const first = await newSignedInClient(cluster); // on node 1
    const second = newClient(cluster); // on node 2
    clients.push(first, second);
    const { user } = await signInWithEmailAndPassword(second.auth, first.user.email, 'contraseña-segura');
    assert.equal(user.uid, first.user.uid);
    const oldToken = await user.getIdToken();
    const readWith = async (node, token) => (await fetch(`${node.url}/privado.json?auth=${token}`)).status;
    assert.equal(await readWith(cluster.nodes[1], oldToken), 200);

    // Revocation ends tokens issued before the second it happens in (token times are whole
    // seconds): the change comes in a second after the older token's.
    const issuedAt = Number((await user.getIdTokenResult()).claims.iat);
    await waitFor(() => Date.now() >= (issuedAt + 1) * 1000, 'the next second', 2000, 20);
    await updatePassword(first.user, 'otra-contraseña'); // through node 1
    assert.equal(await readWith(cluster.nodes[1], oldToken), 401);
    assert.equal(await readWith(cluster.nodes[0], await first.user.getIdToken()), 200);
  });
