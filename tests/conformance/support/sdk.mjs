// The official SDK pointed at a QuorrelServer: one app per simulated installation, with the
// sign-in service and the database both on the server's port.

import { deleteApp, initializeApp } from 'firebase/app';
import { connectAuthEmulator, createUserWithEmailAndPassword, getAuth, signOut } from 'firebase/auth';
import { connectDatabaseEmulator, getDatabase, goOffline } from 'firebase/database';

let appCount = 0;

export function newClient(server) {
  // A cluster hands each client the next of its nodes.
  const node = server.nextNode?.() ?? server;
  const app = initializeApp({
    apiKey: 'conformance-key',
    projectId: 'quorrel',
    databaseURL: `http://127.0.0.1:${node.port}?ns=quorrel`,
  }, `client-${++appCount}`);
  const auth = getAuth(app);
  connectAuthEmulator(auth, node.url, { disableWarnings: true });
  const db = getDatabase(app);
  connectDatabaseEmulator(db, '127.0.0.1', node.port);
  // Offline first, so the server sees this connection close while still signed in; the sign-out
  // stops the token refresh timer that would otherwise keep Node running.
  const close = async () => {
    goOffline(db);
    await signOut(auth);
    await deleteApp(app);
  };
  return { app, auth, db, close };
}

let accountCount = 0;

// A client signed in with a new account of its own.
export async function newSignedInClient(server) {
  const client = newClient(server);
  const email = `usuario${++accountCount}-${process.pid}@example.com`;
  const credential = await createUserWithEmailAndPassword(client.auth, email, 'contraseña-segura');
  client.user = credential.user;
  return client;
}

// Resolves with the first value `predicate` accepts, from a listener registered with `subscribe`
// (which gets the callback and returns the unsubscribe function).
export function firstMatching(subscribe, predicate, what = 'an event', timeoutMs = 10000) {
  return new Promise((resolve, reject) => {
    let unsubscribe = () => {};
    const timer = setTimeout(() => { unsubscribe(); reject(new Error(`timed out waiting for ${what}`)); }, timeoutMs);
    unsubscribe = subscribe((value) => {
      if (predicate(value)) {
        clearTimeout(timer);
        queueMicrotask(() => unsubscribe());
        resolve(value);
      }
    }, (error) => { clearTimeout(timer); reject(error); });
  });
}
