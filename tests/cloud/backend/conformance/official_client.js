// Runs the backend's official JavaScript client against our stand-in, for the same kinds of calls our
// own client makes. It proves that the stand-in speaks the real protocols.
//
//   node official_client.js <path to backend_standin>
'use strict';

const { spawn } = require('node:child_process');
const readline = require('node:readline');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { createClient } = require('@supabase/supabase-js');

const KEY = 'local-stand-in-anon-key';

function startStandIn(executable, extra = []) {
  const child = spawn(executable, [
    '--port', '0', '--anon-key', KEY,
    '--company', 'acme:ACME', '--user', 'ann@acme.test:pw', '--user', 'bob@acme.test:pw', ...extra,
  ], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    lines.once('line', (url) => resolve({ child, url: url.trim() }));
    child.once('exit', (code) => reject(new Error(`stand-in exited with ${code}`)));
  });
}

function client(url) {
  return createClient(url, KEY, {
    auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false },
    realtime: { transport: WebSocket, params: { log_level: 'error' } },
  });
}

function waitFor(what, predicate, timeoutMs = 5000) {
  return new Promise((resolve, reject) => {
    const started = Date.now();
    const timer = setInterval(() => {
      const value = predicate();
      if (value) {
        clearInterval(timer);
        resolve(value);
      } else if (Date.now() - started > timeoutMs) {
        clearInterval(timer);
        reject(new Error(`timed out waiting for ${what}`));
      }
    }, 10);
  });
}

// The subscribe callback's statuses and the channel's system messages, in order of arrival.
function watched(channel) {
  const seen = { statuses: [], system: [] };
  channel.on('system', {}, (payload) => seen.system.push(payload));
  channel.subscribe((status) => seen.statuses.push(status));
  return seen;
}

function subscribed(channel) {
  return new Promise((resolve, reject) => {
    channel.subscribe((status, error) => {
      if (status === 'SUBSCRIBED') resolve(channel);
      else if (status !== 'CLOSED') reject(new Error(`channel ${channel.topic}: ${status} ${error ?? ''}`));
    });
  });
}

const t0 = Date.now();
async function step(name, body) {
  try {
    await body();
    console.log(`ok   ${name} (${Date.now() - t0} ms)`);
  } catch (error) {
    console.log(`FAIL ${name}: ${error.stack ?? error}`);
    process.exitCode = 1;
  }
}

async function main() {
  const { child, url } = await startStandIn(process.argv[2]);
  const ann = client(url);
  const bob = client(url);
  try {
    await step('sign-in with password and refresh', async () => {
      const signIn = await ann.auth.signInWithPassword({ email: 'ann@acme.test', password: 'pw' });
      assert.equal(signIn.error, null);
      assert.equal(signIn.data.user.email, 'ann@acme.test');
      const refreshed = await ann.auth.refreshSession();
      assert.equal(refreshed.error, null);
      assert.notEqual(refreshed.data.session.refresh_token, signIn.data.session.refresh_token);
      const wrong = await bob.auth.signInWithPassword({ email: 'bob@acme.test', password: 'nope' });
      assert.equal(wrong.error.code, 'invalid_credentials');
      assert.equal(wrong.error.status, 400);
      assert.equal((await bob.auth.signInWithPassword({ email: 'bob@acme.test', password: 'pw' })).error, null);
    });

    await step('a spent refresh token refreshes again within the reuse interval', async () => {
      const carl = client(url);
      const signIn = await carl.auth.signInWithPassword({ email: 'ann@acme.test', password: 'pw' });
      assert.equal(signIn.error, null);
      const first = signIn.data.session.refresh_token;
      const refreshed = await carl.auth.refreshSession({ refresh_token: first });
      assert.equal(refreshed.error, null);
      // The answer of the first refresh was lost: the same token again gives the session's current one.
      const again = await client(url).auth.refreshSession({ refresh_token: first });
      assert.equal(again.error, null);
      assert.equal(again.data.session.refresh_token, refreshed.data.session.refresh_token);
    });

    await step('a local sign-out ends only that session\'s refresh token', async () => {
      const mine = client(url);
      const other = client(url);
      assert.equal((await mine.auth.signInWithPassword({ email: 'bob@acme.test', password: 'pw' })).error, null);
      assert.equal((await other.auth.signInWithPassword({ email: 'bob@acme.test', password: 'pw' })).error, null);
      const token = (await mine.auth.getSession()).data.session.refresh_token;
      assert.equal((await mine.auth.signOut({ scope: 'local' })).error, null);
      const refused = await client(url).auth.refreshSession({ refresh_token: token });
      assert.equal(refused.error.code, 'refresh_token_not_found');
      assert.equal(refused.error.status, 400);
      assert.equal((await other.auth.refreshSession()).error, null);
    });

    await step('upsert with on_conflict merges', async () => {
      const projects = ann.from('acme_projects');
      let result = await projects.upsert([
        { id: 'p1', name: 'Smith & Sons, (north)=1', created_at: '2026-01-02' },
        { id: 'p2', name: 'Second', created_at: null },
        { id: 'p3', name: 'Third', created_at: '2026-01-01', city: 'Springfield' },
      ], { onConflict: 'id' });
      assert.equal(result.error, null);
      result = await projects.upsert({ id: 'p3', name: 'Third renamed' }, { onConflict: 'id' });
      assert.equal(result.error, null);
      const third = await ann.from('acme_projects').select('name,city').eq('id', 'p3').single();
      assert.equal(third.error, null);
      assert.deepEqual(third.data, { name: 'Third renamed', city: 'Springfield' });
    });

    await step('array upsert: keys must match unless the columns are named', async () => {
      // The official client names the columns of every array; a request without them must match keys.
      const token = (await ann.auth.getSession()).data.session.access_token;
      const raw = await fetch(`${url}/rest/v1/acme_projects?on_conflict=id`, {
        method: 'POST',
        headers: { apikey: KEY, Authorization: `Bearer ${token}`, 'Content-Type': 'application/json',
          Prefer: 'resolution=merge-duplicates,return=minimal' },
        body: JSON.stringify([{ id: 'k1', name: 'One', city: 'Here' }, { id: 'k2', name: 'Two' }]),
      });
      assert.equal(raw.status, 400);
      const refusal = await raw.json();
      assert.equal(refusal.code, 'PGRST102');
      assert.equal(refusal.message, 'All object keys must match');
      const projects = ann.from('acme_projects');
      assert.equal((await projects.upsert({ id: 'k1', name: 'One', city: 'There' })).error, null);
      const result = await projects.upsert([{ id: 'k1', name: 'One again' }, { id: 'k2', name: 'Two', city: 'Here' }],
        { onConflict: 'id' });
      assert.equal(result.error, null);
      const k1 = await ann.from('acme_projects').select('name,city').eq('id', 'k1').single();
      assert.deepEqual(k1.data, { name: 'One again', city: null });
      const k2 = await ann.from('acme_projects').select('city').eq('id', 'k2').single();
      assert.deepEqual(k2.data, { city: 'Here' });
      assert.equal((await projects.delete().eq('id', 'k1')).error, null);
      assert.equal((await projects.delete().eq('id', 'k2')).error, null);
    });

    await step('select with filters and order', async () => {
      const ordered = await ann.from('acme_projects').select('id')
        .order('created_at', { ascending: false, nullsFirst: false }).limit(10);
      assert.equal(ordered.error, null);
      assert.deepEqual(ordered.data.map((r) => r.id), ['p1', 'p3', 'p2']);
      const byName = await ann.from('acme_projects').select('*').eq('name', 'Smith & Sons, (north)=1');
      assert.equal(byName.error, null);
      assert.deepEqual(byName.data.map((r) => r.id), ['p1']);
      const listed = await ann.from('acme_projects').select('id').in('id', ['p2', 'p3', 'x']).neq('id', 'p3');
      assert.deepEqual(listed.data.map((r) => r.id), ['p2']);
      const none = await ann.from('acme_projects').select('*').eq('id', 'missing').maybeSingle();
      assert.equal(none.error, null);
      assert.equal(none.data, null);
      const unknown = await ann.from('acme_projects').select('nope');
      assert.equal(unknown.error.code, '42703');
      const noTable = await ann.from('acme_nothing').select('*');
      assert.equal(noTable.error.code, 'PGRST205');
      assert.equal(noTable.status, 404);
    });

    await step('update and delete with filters', async () => {
      const updated = await ann.from('acme_projects').update({ is_collaboration_active: true }).eq('id', 'p2');
      assert.equal(updated.error, null);
      const removed = await ann.from('acme_projects').delete().eq('id', 'p2');
      assert.equal(removed.error, null);
      const left = await ann.from('acme_projects').select('id').order('id');
      assert.deepEqual(left.data.map((r) => r.id), ['p1', 'p3']);
    });

    await step('storage upload, no overwrite, signed and public URL', async () => {
      const bucket = ann.storage.from('audit-photos');
      const path = 'acme/p1/a1/pole/x1/photo 1.jpg';
      const uploaded = await bucket.upload(path, Buffer.from('JPEGDATA'), { contentType: 'image/jpeg' });
      assert.equal(uploaded.error, null);
      assert.equal(uploaded.data.path, path);
      const again = await bucket.upload(path, Buffer.from('OTHER'), { contentType: 'image/jpeg' });
      assert.ok(again.error, 'a second upload must fail');
      assert.equal(again.error.statusCode, '409');
      const signed = await bucket.createSignedUrl(path, 3600);
      assert.equal(signed.error, null);
      const fetched = await fetch(signed.data.signedUrl);
      assert.equal(fetched.status, 200);
      assert.equal(await fetched.text(), 'JPEGDATA');
      const publicUrl = bucket.getPublicUrl(path).data.publicUrl;
      assert.equal(await (await fetch(publicUrl)).text(), 'JPEGDATA');
    });

    await step('database change reaches another client', async () => {
      const received = [];
      const channel = bob.channel('acme_projects_realtime')
        .on('postgres_changes', { event: '*', schema: 'public', table: 'acme_projects' }, (change) => received.push(change));
      await subscribed(channel);
      assert.equal((await ann.from('acme_projects').upsert({ id: 'p9', name: 'Live' })).error, null);
      const change = await waitFor('the insert', () => received.find((c) => c.eventType === 'INSERT'));
      assert.equal(change.table, 'acme_projects');
      assert.equal(change.new.name, 'Live');
      assert.equal((await ann.from('acme_projects').delete().eq('id', 'p9')).error, null);
      const deletion = await waitFor('the delete', () => received.find((c) => c.eventType === 'DELETE'));
      assert.deepEqual(deletion.old, { id: 'p9' });
      await bob.removeChannel(channel);
    });

    await step('a delete reaches a subscriber that the row rules keep from its rows', async () => {
      const carl = client(url); // not signed in
      const received = [];
      const channel = carl.channel('acme_projects_anon')
        .on('postgres_changes', { event: '*', schema: 'public', table: 'acme_projects' }, (change) => received.push(change));
      await subscribed(channel);
      assert.equal((await ann.from('acme_projects').upsert({ id: 'p10', name: 'Hidden' })).error, null);
      assert.equal((await ann.from('acme_projects').delete().eq('id', 'p10')).error, null);
      await waitFor('the delete', () => received.length > 0);
      await new Promise((resolve) => setTimeout(resolve, 100));
      assert.deepEqual(received.map((c) => c.eventType), ['DELETE']);
      assert.deepEqual(received[0].old, { id: 'p10' });
      await carl.removeAllChannels();
    });

    await step('a channel handed a bad token is shut down by the server', async () => {
      const dave = client(url);
      assert.equal((await dave.auth.signInWithPassword({ email: 'bob@acme.test', password: 'pw' })).error, null);
      const channel = dave.channel('acme_projects_badtoken')
        .on('postgres_changes', { event: '*', schema: 'public', table: 'acme_projects' }, () => {});
      const seen = watched(channel);
      await waitFor('subscribed', () => seen.statuses.includes('SUBSCRIBED'));
      await dave.realtime.setAuth('not-a-token');
      await waitFor('closed', () => seen.statuses.includes('CLOSED'));
      assert.equal(seen.system.at(-1).status, 'error');
      assert.match(seen.system.at(-1).message, /invalid access token/);
      await dave.removeAllChannels();
    });

    await step('a channel whose token runs out is shut down by the server', async () => {
      const shortLived = await startStandIn(process.argv[2], ['--token-lifetime', '2']);
      const eve = client(shortLived.url);
      try {
        assert.equal((await eve.auth.signInWithPassword({ email: 'ann@acme.test', password: 'pw' })).error, null);
        const channel = eve.channel('acme_projects_realtime')
          .on('postgres_changes', { event: '*', schema: 'public', table: 'acme_projects' }, () => {});
        const seen = watched(channel);
        await waitFor('subscribed', () => seen.statuses.includes('SUBSCRIBED'));
        await waitFor('closed', () => seen.statuses.includes('CLOSED'), 8000);
        const expired = seen.system.find((m) => m.status === 'error');
        assert.match(expired.message, /^Token has expired \d+ seconds ago$/);
      } finally {
        await eve.removeAllChannels();
        shortLived.child.kill();
      }
    });

    await step('presence sees the other client and its leave', async () => {
      const annChannel = ann.channel('acme_presence', { config: { presence: { key: '' } } });
      const bobChannel = bob.channel('acme_presence', { config: { presence: { key: '' } } });
      annChannel.on('presence', { event: 'sync' }, () => {});
      bobChannel.on('presence', { event: 'sync' }, () => {});
      await subscribed(annChannel);
      await subscribed(bobChannel);
      assert.equal(await annChannel.track({ user_id: 'ann', user_name: 'Ann', device_id: 'd1' }), 'ok');
      assert.equal(await bobChannel.track({ user_id: 'bob', user_name: 'Bob', device_id: 'd2' }), 'ok');
      const users = (channel) => Object.values(channel.presenceState()).flat().map((m) => m.user_id).sort();
      await waitFor('both in ann\'s view', () => users(annChannel).join() === 'ann,bob');
      await waitFor('both in bob\'s view', () => users(bobChannel).join() === 'ann,bob');
      await ann.removeChannel(annChannel);
      await waitFor('ann gone from bob\'s view', () => users(bobChannel).join() === 'bob');
    });

    await step('a spent refresh token is refused after the reuse interval', async () => {
      const quick = await startStandIn(process.argv[2], ['--refresh-reuse-interval', '1']);
      try {
        const dana = client(quick.url);
        const signIn = await dana.auth.signInWithPassword({ email: 'ann@acme.test', password: 'pw' });
        assert.equal(signIn.error, null);
        assert.equal((await dana.auth.refreshSession()).error, null);
        await new Promise((resolve) => setTimeout(resolve, 1100));
        const late = await client(quick.url).auth.refreshSession({ refresh_token: signIn.data.session.refresh_token });
        assert.equal(late.error.code, 'refresh_token_already_used');
        assert.equal(late.error.status, 400);
      } finally {
        quick.child.kill();
      }
    });

    await step('sign-out', async () => {
      const { error } = await ann.auth.signOut();
      assert.equal(error, null);
      const denied = await ann.from('acme_projects').select('*');
      assert.equal(denied.error.code, '42501');
    });
  } finally {
    await ann.removeAllChannels();
    await bob.removeAllChannels();
    child.kill();
  }
}

// The official client keeps timers of its own running for a while; the verdict is in already.
main()
  .catch((error) => {
    console.error(error);
    process.exitCode = 1;
  })
  .finally(() => process.exit());
