// The official SDK's sign-in calls against quorrel-server's sign-in service: accounts, the
// verification mail, profile and password changes, Google credentials, refresh, and the database
// taking the tokens it issues.

import assert from 'node:assert/strict';
import { generateKeyPairSync, randomUUID, sign } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import {
  confirmPasswordReset, createUserWithEmailAndPassword, deleteUser, GoogleAuthProvider, sendEmailVerification,
  sendPasswordResetEmail, signInWithCredential, signInWithEmailAndPassword, signOut, updatePassword, updateProfile,
  verifyPasswordResetCode,
} from 'firebase/auth';
import { equalTo, get, onValue, orderByChild, query, ref, set } from 'firebase/database';
import { newClient } from './support/sdk.mjs';
import { QuorrelServer, newServer } from './support/server.mjs';

const googleClientId = '123456789012-conformance.apps.googleusercontent.com';

// Google's token issuer for these tests: a key of its own, published to the server as a JWKS file.
function makeIssuer(kid) {
  const { privateKey, publicKey } = generateKeyPairSync('rsa', { modulusLength: 2048 });
  const base64url = (value) => Buffer.from(typeof value === 'string' ? value : JSON.stringify(value)).toString('base64url');
  return {
    jwk: { ...publicKey.export({ format: 'jwk' }), kid, alg: 'RS256', use: 'sig' },
    idToken(claims = {}) {
      const now = Math.floor(Date.now() / 1000);
      const payload = {
        iss: 'https://accounts.google.com', aud: googleClientId, sub: `sub-${randomUUID()}`,
        email: 'carla@gmail.com', email_verified: true, name: 'Carla Gómez', iat: now, exp: now + 3600, ...claims,
      };
      const signingInput = `${base64url({ alg: 'RS256', kid, typ: 'JWT' })}.${base64url(payload)}`;
      return `${signingInput}.${sign('sha256', Buffer.from(signingInput), privateKey).toString('base64url')}`;
    },
  };
}

const google = makeIssuer('test-key-1');
const stranger = makeIssuer('test-key-1');  // same key id, other key: only the signature tells

let server;
let keysHolder;  // a data folder of its own for the key and configuration files
const clients = [];
let count = 0;

function client() {
  const made = newClient(server);
  clients.push(made);
  return made;
}

function newEmail() { return `persona${++count}-${process.pid}@example.com`; }

async function rejectionCode(promise) {
  try {
    await promise;
  } catch (error) {
    return error.code;
  }
  return 'no error';
}

// The link of the newest mail to `email` in the server's mail folder, as the user would click it.
function newestVerificationLink(email) {
  const folder = join(server.dataDir, 'mail');
  const mails = readdirSync(folder)
    .map((name) => join(folder, name))
    .filter((path) => readFileSync(path, 'utf8').includes(email))
    .sort((a, b) => statSync(a).mtimeMs - statSync(b).mtimeMs);
  assert.ok(mails.length > 0, `no mail to ${email}`);
  const match = readFileSync(mails.at(-1), 'utf8').match(/https?:\/\/\S+?oobCode=[\w-]+(&lang=\w+)?/);
  assert.ok(match, 'no verification link in the mail');
  return match[0];
}

before(async () => {
  keysHolder = new QuorrelServer();
  const keysFile = join(keysHolder.dataDir, 'google-keys.json');
  writeFileSync(keysFile, JSON.stringify({ keys: [google.jwk] }));
  const configFile = join(keysHolder.dataDir, 'server.toml');
  writeFileSync(configFile, `[auth]\ngoogle_keys_file = "${keysFile}"\ngoogle_client_ids = ["${googleClientId}"]\n`);
  server = await (await newServer(['--config', configFile])).start();
});

after(async () => {
  await Promise.all(clients.map((c) => c.close()));
  await server?.dispose();
  await keysHolder?.dispose();
});

describe('email and password accounts', () => {
  test('creating an account signs it in, unverified; the address cannot be taken twice', async () => {
    const { auth } = client();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, 'secreto1');
    assert.match(user.uid, /^\w{20,}$/);
    assert.equal(user.email, email);
    assert.equal(user.emailVerified, false);
    assert.deepEqual(user.providerData.map((p) => p.providerId), ['password']);

    assert.equal(await rejectionCode(createUserWithEmailAndPassword(client().auth, email, 'otra-clave')),
      'auth/email-already-in-use');
    assert.equal(await rejectionCode(createUserWithEmailAndPassword(client().auth, newEmail(), '123')),
      'auth/weak-password');
  });

  test('sign-in takes the right password only', async () => {
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(client().auth, email, 'secreto1');
    const { auth } = client();
    const signedIn = await signInWithEmailAndPassword(auth, email, 'secreto1');
    assert.equal(signedIn.user.uid, user.uid);
    assert.equal(await rejectionCode(signInWithEmailAndPassword(client().auth, email, 'equivocada')),
      'auth/invalid-credential');
  });

  test('the link of the verification mail verifies the address; reload shows it', async () => {
    const { auth } = client();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, 'secreto1');
    await sendEmailVerification(user);
    const page = await fetch(newestVerificationLink(email));
    assert.equal(page.status, 200);
    assert.match(await page.text(), /verificad/i);
    await user.reload();
    assert.equal(user.emailVerified, true);
    assert.equal((await user.getIdTokenResult(true)).claims.email_verified, true);
  });

  test('a reset mail\'s code sets a new password once and ends the old session', async () => {
    const { auth } = client();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, 'secreto1');
    await sendPasswordResetEmail(client().auth, email);
    const code = new URL(newestVerificationLink(email)).searchParams.get('oobCode');
    assert.equal(await verifyPasswordResetCode(client().auth, code), email);
    assert.equal(await rejectionCode(confirmPasswordReset(client().auth, code, '123')), 'auth/weak-password');
    await confirmPasswordReset(client().auth, code, 'nuevo123');
    assert.equal(await rejectionCode(confirmPasswordReset(client().auth, code, 'otro1234')), 'auth/invalid-action-code');
    assert.equal(await rejectionCode(user.getIdToken(true)), 'auth/invalid-refresh-token');
    const again = await signInWithEmailAndPassword(client().auth, email, 'nuevo123');
    assert.equal(again.user.uid, user.uid);
    // An address without an account gets the same answer.
    await sendPasswordResetEmail(client().auth, newEmail());
  });

  test('profile and password updates', async () => {
    const { auth } = client();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, 'secreto1');
    await updateProfile(user, { displayName: 'Ana María' });
    await user.reload();
    assert.equal(user.displayName, 'Ana María');
    assert.equal((await user.getIdTokenResult(true)).claims.name, 'Ana María');

    await updatePassword(user, 'nuevo123');
    await signOut(auth);
    assert.equal(await rejectionCode(signInWithEmailAndPassword(auth, email, 'secreto1')), 'auth/invalid-credential');
    const again = await signInWithEmailAndPassword(auth, email, 'nuevo123');
    assert.equal(again.user.uid, user.uid);
  });

  test('a deleted account cannot sign in, and its address can make a new one', async () => {
    const { auth } = client();
    const email = newEmail();
    const { user } = await createUserWithEmailAndPassword(auth, email, 'secreto1');
    await deleteUser(user);
    assert.equal(auth.currentUser, null);
    assert.equal(await rejectionCode(signInWithEmailAndPassword(client().auth, email, 'secreto1')),
      'auth/invalid-credential');
    const again = await createUserWithEmailAndPassword(client().auth, email, 'secreto2');
    assert.notEqual(again.user.uid, user.uid);
  });
});

describe('Google credentials', () => {
  test('a token signed by the configured key signs in a verified Google account', async () => {
    const { auth } = client();
    const { user } = await signInWithCredential(auth, GoogleAuthProvider.credential(google.idToken()));
    assert.equal(user.email, 'carla@gmail.com');
    assert.equal(user.emailVerified, true);
    assert.equal(user.displayName, 'Carla Gómez');
    assert.deepEqual(user.providerData.map((p) => p.providerId), ['google.com']);
    assert.equal((await user.getIdTokenResult()).signInProvider, 'google.com');
  });

  const refusals = [
    ['signed by another key', () => stranger.idToken()],
    ['for another client id', () => google.idToken({ aud: '999-other.apps.googleusercontent.com' })],
    ['expired', () => google.idToken({ iat: Math.floor(Date.now() / 1000) - 7200, exp: Math.floor(Date.now() / 1000) - 3600 })],
    ['from another issuer', () => google.idToken({ iss: 'https://accounts.example.com' })],
  ];
  for (const [what, token] of refusals) {
    test(`a token ${what} is refused`, async () => {
      const { auth } = client();
      assert.equal(await rejectionCode(signInWithCredential(auth, GoogleAuthProvider.credential(token()))),
        'auth/invalid-credential');
      assert.equal(auth.currentUser, null);
    });
  }
});

describe('tokens', () => {
  test('a refreshed token is issued for the same account, and the database takes it', async () => {
    const { auth, db } = client();
    const { user } = await createUserWithEmailAndPassword(auth, newEmail(), 'secreto1');
    const first = await user.getIdTokenResult();
    const refreshed = await user.getIdTokenResult(true);
    assert.equal(refreshed.claims.user_id, user.uid);
    assert.ok(Date.parse(refreshed.issuedAtTime) >= Date.parse(first.issuedAtTime));

    await set(ref(db, `conformance/${user.uid}`), { hola: 'mundo' });
    assert.deepEqual((await get(ref(db, `conformance/${user.uid}`))).val(), { hola: 'mundo' });
    const rest = await fetch(`${server.url}/conformance/${user.uid}.json?auth=${refreshed.token}`);
    assert.equal(rest.status, 200);
    assert.deepEqual(await rest.json(), { hola: 'mundo' });
  });

  test('signing out cancels the listeners the database no longer lets the client hold', { timeout: 15000 }, async () => {
    const { auth, db } = client();
    const { user } = await createUserWithEmailAndPassword(auth, newEmail(), 'secreto1');
    await set(ref(db, `conformance/${user.uid}`), { lista: { a: { k: 'x' } }, otra: { b: { k: 'x' } } });
    const listen = (target) => {
      let loaded;
      const firstValue = new Promise((resolve) => { loaded = resolve; });
      const cancelled = new Promise((resolve) => onValue(target, () => loaded(), (error) => resolve(error.message)));
      return { firstValue, cancelled };
    };
    // Apart, so that the query has a listen (and a tag) of its own on the server.
    const plain = listen(ref(db, `conformance/${user.uid}/lista`));
    const filtered = listen(query(ref(db, `conformance/${user.uid}/otra`), orderByChild('k'), equalTo('x')));
    await Promise.all([plain.firstValue, filtered.firstValue]);
    await signOut(auth);
    for (const message of await Promise.all([plain.cancelled, filtered.cancelled]))
      assert.match(message, /^permission_denied/);
  });

  test('the database refuses a forged token', async () => {
    const { auth } = client();
    const { user } = await createUserWithEmailAndPassword(auth, newEmail(), 'secreto1');
    const [header, payload] = (await user.getIdToken()).split('.');
    const forgedPayload = Buffer.from(JSON.stringify({
      ...JSON.parse(Buffer.from(payload, 'base64url')), user_id: 'someone-else', sub: 'someone-else',
    })).toString('base64url');
    const realSignature = (await user.getIdToken()).split('.')[2];
    for (const forged of [`${header}.${forgedPayload}.${realSignature}`, google.idToken({ aud: 'quorrel' })]) {
      const rest = await fetch(`${server.url}/conformance.json?auth=${forged}`);
      assert.equal(rest.status, 401, forged);
    }
  });
});
