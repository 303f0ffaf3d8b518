// A TCP proxy in front of one PostgreSQL server, which can cut every connection through it at
// once: a node then loses its connection while COMMIT runs, before the reply.

import { createServer, connect } from 'node:net';

export class FaultProxy {
  constructor(targetPort) {
    this.targetPort = targetPort;
    this.pairs = new Set();
  }

  start() {
    this.server = createServer((client) => {
      const upstream = connect(this.targetPort, '127.0.0.1');
      const pair = [client, upstream];
      this.pairs.add(pair);
      const end = () => { client.destroy(); upstream.destroy(); this.pairs.delete(pair); };
      client.on('error', end).on('close', end);
      upstream.on('error', end).on('close', end);
      client.pipe(upstream);
      upstream.pipe(client);
    });
    return new Promise((resolve) => this.server.listen(0, '127.0.0.1', () => {
      this.port = this.server.address().port;
      resolve(this);
    }));
  }

  // Drops every connection now, both ways.
  cut() {
    for (const [client, upstream] of this.pairs) { client.destroy(); upstream.destroy(); }
    this.pairs.clear();
  }

  stop() { this.cut(); return new Promise((resolve) => this.server.close(resolve)); }
}
