// The shared log as the primary (or the promoted standby) holds it, in order.

export async function logRows(pg, server = pg.primary) {
  const text = await server.sql("SELECT json_agg(json_build_object('seq', seq, 'path', path, 'entry', entry::json) "
    + 'ORDER BY seq) FROM tree_log');
  return text ? JSON.parse(text) : [];
}
