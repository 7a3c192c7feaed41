// The panel's page: shows the state the event stream sends, and calls the
// JSON API. The server owns safety: a jog runs only while this page renews
// its lease; this page stops it on release, blur, hiding and leaving too.
'use strict';

(function () {
  const LAMPS = ['LMT+', 'LMT-', 'STOP0', 'STOP1', 'STOP2', 'ALARM', 'IN-POS', 'TRIG', 'IN3', 'IN4', 'IN5', 'IN6'];
  // The simulated inputs the page switches, with the lamp each drives and
  // whether that lamp is lit for an active (low) input.
  const SIM_SWITCHES = [
    {input: 'KMCSIM_IN_LMT_PLUS', label: 'LMT+', lamp: 'LMT+', litLow: true},
    {input: 'KMCSIM_IN_LMT_MINUS', label: 'LMT−', lamp: 'LMT-', litLow: true},
    {input: 'KMCSIM_IN_STOP0', label: 'near home (STOP0)', lamp: 'STOP0', litLow: false},
    {input: 'KMCSIM_IN_STOP1', label: 'home (STOP1)', lamp: 'STOP1', litLow: false},
    {input: 'KMCSIM_IN_STOP2', label: 'index (STOP2)', lamp: 'STOP2', litLow: false},
    {input: 'KMCSIM_IN_ALARM', label: 'ALARM', lamp: 'ALARM', litLow: false},
  ];
  const RENEW_MS = 100;      // jog lease renewal
  const LOST_MS = 300;       // no state for this long: the link is lost
  const CHART_SECONDS = 10;

  const $ = (sel, root) => (root || document).querySelector(sel);
  const els = {};
  let state = null;
  let built = false;
  let controller = false;
  let controlled = false;
  let lastFrame = 0;
  let linkOk = false;
  let source = null;
  let selected = {card: 0, axis: 1};
  const charted = new Set(['0:1']);
  const samples = [];  // {t, axes: {'c:a': [command, actual, speed]}}
  let plot = null;
  let plotKeys = '';

  function message(text, error) {
    const li = document.createElement('li');
    li.textContent = new Date().toLocaleTimeString() + '  ' + text;
    if (error) li.className = 'error';
    const list = els.messages;
    list.insertBefore(li, list.firstChild);
    while (list.children.length > 30) list.removeChild(list.lastChild);
  }

  async function post(path, body, keepalive) {
    try {
      const res = await fetch(path, {
        method: 'POST',
        headers: {'Content-Type': 'application/json'},
        body: JSON.stringify(body),
        credentials: 'same-origin',
        keepalive: !!keepalive,
      });
      let data = {};
      try { data = await res.json(); } catch (e) { data = {}; }
      return {ok: res.ok, status: res.status, data};
    } catch (e) {
      return {ok: false, status: 0, data: {error: 'no answer from the panel'}};
    }
  }

  function refused(what, r) {
    message(what + ' refused: ' + (r.data && r.data.error ? r.data.error : 'HTTP ' + r.status), true);
  }

  // ---- Jog: one at a time, renewed while held ----
  let jog = null;  // {card, axis, dir, lease, timer, released, inflight}

  function profileOf(card, axis) {
    const root = axisEl(card, axis);
    const p = {};
    for (const f of ['startv', 'speed', 'acc']) {
      const v = $('.' + f, root).value.trim();
      if (/^\d+$/.test(v)) p[f] = parseInt(v, 10);
    }
    return p;
  }

  function jogStart(card, axis, dir, button) {
    if (!linkOk) return;
    if (jog) jogStop();
    const j = {card, axis, dir, lease: null, timer: null, released: false, inflight: false, button};
    jog = j;
    if (button) button.classList.add('held');
    post('/api/jog', Object.assign({card, axis, direction: dir}, profileOf(card, axis))).then((r) => {
      if (!r.ok) {
        refused('jog', r);
        if (jog === j) jogStop(true);
        return;
      }
      j.lease = r.data.lease;
      if (j.released || jog !== j) {
        sendStop(card, axis);  // released before the jog had started
        return;
      }
      j.timer = setInterval(() => renew(j), RENEW_MS);
    });
  }

  function renew(j) {
    if (jog !== j) return;
    if (!linkOk) { jogStop(); return; }
    if (j.inflight) return;
    j.inflight = true;
    post('/api/jog', {card: j.card, axis: j.axis, lease: j.lease}).then((r) => {
      j.inflight = false;
      if (!r.ok && jog === j) {
        refused('jog renewal', r);
        jogStop(true);
      }
    });
  }

  function jogStop(quiet) {
    const j = jog;
    if (!j) return;
    jog = null;
    j.released = true;
    if (j.timer) clearInterval(j.timer);
    if (j.button) j.button.classList.remove('held');
    if (!quiet || j.lease !== null) sendStop(j.card, j.axis);
  }

  function sendStop(card, axis) {
    const body = {};
    if (card !== undefined) body.card = card;
    if (axis !== undefined) body.axis = axis;
    // keepalive: the stop still goes out when the page is closing.
    return post('/api/stop', body, true).then((r) => { if (!r.ok) refused('stop', r); return r; });
  }

  function stopAll() {
    jogStop(true);
    sendStop().then((r) => { if (r.ok) message('STOP ALL: decelerating stop of every axis'); });
  }

  // ---- Building the page from the first state ----
  function axisEl(card, axis) { return document.getElementById('axis-' + card + '-' + axis); }

  function build(s) {
    const cards = els.cards;
    cards.textContent = '';
    for (const c of s.cards) {
      const sec = document.createElement('section');
      sec.className = 'card';
      sec.id = 'card-' + c.card;
      const h = document.createElement('h2');
      h.textContent = 'Card ' + c.card + ' ';
      const emg = document.createElement('span');
      emg.className = 'lamp emg';
      emg.dataset.lamp = 'EMG';
      emg.textContent = 'EMG';
      h.appendChild(emg);
      if (s.simulator) h.appendChild(simSwitch(c.card, 0, 'KMCSIM_IN_EMG', 'EMG pressed'));
      sec.appendChild(h);
      const outs = document.createElement('div');
      outs.className = 'outputs general';
      for (const name of Object.keys(c.outputs)) {
        const m = /^KMC_OUT_GEN(\d+)$/.exec(name);
        if (m) outs.appendChild(outputSwitch(c.card, name, 'GEN' + m[1]));
      }
      sortChildren(outs);
      sec.appendChild(outs);
      const grid = document.createElement('div');
      grid.className = 'axes';
      for (const a of c.axes) grid.appendChild(buildAxis(s, c, a));
      sec.appendChild(grid);
      cards.appendChild(sec);
    }
    built = true;
    select(selected.card, selected.axis);
    document.body.classList.toggle('simulator', !!s.simulator);
    els.source.textContent = (s.simulator ? 'simulated card: ' : 'card: ') + s.library;
  }

  function sortChildren(box) {
    const items = Array.from(box.children);
    items.sort((x, y) => parseInt(x.dataset.order, 10) - parseInt(y.dataset.order, 10));
    for (const i of items) box.appendChild(i);
  }

  function buildAxis(s, c, a) {
    const el = els.template.content.firstElementChild.cloneNode(true);
    el.id = 'axis-' + c.card + '-' + a.axis;
    el.dataset.card = c.card;
    el.dataset.axis = a.axis;
    $('.name', el).textContent = 'Card ' + c.card + ' axis ' + a.axis;
    $('.select', el).addEventListener('change', () => select(c.card, a.axis));
    el.addEventListener('pointerdown', () => select(c.card, a.axis), true);
    const lamps = $('.lamps', el);
    for (const name of LAMPS) {
      const l = document.createElement('span');
      l.className = 'lamp';
      l.dataset.lamp = name;
      l.textContent = name.replace('-', '−');
      lamps.appendChild(l);
    }
    for (const b of el.querySelectorAll('.jog-button')) {
      b.classList.add('needs-control');
      holdToJog(b, c.card, a.axis, b.dataset.jog);
    }
    $('.stop', el).addEventListener('click', () => {
      if (jog && jog.card === c.card && jog.axis === a.axis) jogStop(true);
      sendStop(c.card, a.axis);
    });
    const home = $('.home', el);
    home.classList.add('needs-control');
    home.addEventListener('click', () => {
      post('/api/home', Object.assign({card: c.card, axis: a.axis}, profileOf(c.card, a.axis))).then((r) => {
        if (!r.ok) refused('home', r); else message('card ' + c.card + ' axis ' + a.axis + ': homing');
      });
    });
    const go = $('.move-go', el);
    go.classList.add('needs-control');
    go.addEventListener('click', () => {
      const mode = $('.move-mode', el).value;
      const v = $('.move-value', el).value.trim();
      if (!/^-?\d+$/.test(v)) { message('move: "' + v + '" is not a whole number of pulses', true); return; }
      const body = Object.assign({card: c.card, axis: a.axis}, profileOf(c.card, a.axis));
      body[mode] = parseInt(v, 10);
      post('/api/move', body).then((r) => {
        if (!r.ok) refused('move', r);
        else message('card ' + c.card + ' axis ' + a.axis + ': move of ' + r.data.pulses + ' pulses');
      });
    });
    for (const f of ['startv', 'speed', 'acc']) $('.' + f, el).value = a.profile[f];
    const outs = $('.outputs', el);
    for (let line = 0; line < 4; line++) {
      const name = 'KMC_OUT' + line + '_' + a.axis;
      if (name in c.outputs) outs.appendChild(outputSwitch(c.card, name, 'OUT' + line));
    }
    if (s.simulator) {
      const sim = $('.sim', el);
      sim.hidden = false;
      sim.appendChild(document.createTextNode('simulated, low: '));
      for (const sw of SIM_SWITCHES) sim.appendChild(simSwitch(c.card, a.axis, sw.input, sw.label));
    }
    const pick = $('.chart-on', el);
    pick.checked = charted.has(c.card + ':' + a.axis);
    pick.addEventListener('change', () => {
      const key = c.card + ':' + a.axis;
      if (pick.checked) charted.add(key); else charted.delete(key);
      plotKeys = '';
    });
    return el;
  }

  function holdToJog(b, card, axis, dir) {
    let pointer = null;
    b.addEventListener('pointerdown', (e) => {
      if (pointer !== null || e.button > 0) return;
      pointer = e.pointerId;
      try { b.setPointerCapture(e.pointerId); } catch (err) { /* not capturable */ }
      e.preventDefault();
      jogStart(card, axis, dir, b);
    });
    const release = (e) => {
      if (pointer === null || (e && e.pointerId !== pointer)) return;
      pointer = null;
      if (jog && jog.button === b) jogStop();
    };
    b.addEventListener('pointerup', release);
    b.addEventListener('pointercancel', release);
    b.addEventListener('lostpointercapture', release);
    b.addEventListener('contextmenu', (e) => e.preventDefault());
  }

  function outputSwitch(card, name, label) {
    const l = document.createElement('label');
    l.className = 'switch out needs-control';
    const m = /(\d+)/.exec(label);
    l.dataset.order = m ? m[1] : '0';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.output = name;
    box.addEventListener('change', () => {
      const want = box.checked ? 1 : 0;
      box.dataset.pending = '1';
      post('/api/output', {card, output: name, value: want}).then((r) => {
        delete box.dataset.pending;
        if (!r.ok) { refused(label, r); box.checked = !box.checked; }
      });
    });
    l.appendChild(box);
    l.appendChild(document.createTextNode(label));
    return l;
  }

  function simSwitch(card, axis, input, label) {
    const l = document.createElement('label');
    l.className = 'switch needs-control';
    const box = document.createElement('input');
    box.type = 'checkbox';
    box.dataset.sim = input;
    box.addEventListener('change', () => {
      const body = {card, input, level: box.checked ? 0 : 1};
      if (input !== 'KMCSIM_IN_EMG') body.axis = axis;
      box.dataset.pending = '1';
      post('/api/sim/input', body).then((r) => {
        delete box.dataset.pending;
        if (!r.ok) { refused(label, r); box.checked = !box.checked; }
      });
    });
    l.appendChild(box);
    l.appendChild(document.createTextNode(label));
    return l;
  }

  function select(card, axis) {
    if (jog && (jog.card !== card || jog.axis !== axis)) jogStop();
    selected = {card, axis};
    for (const el of document.querySelectorAll('.axis')) {
      const on = +el.dataset.card === card && +el.dataset.axis === axis;
      el.classList.toggle('selected', on);
      $('.select', el).checked = on;
    }
  }

  // ---- Showing a state ----
  function setText(el, text) { if (el.textContent !== text) el.textContent = text; }

  function show(s) {
    if (!built) build(s);
    for (const c of s.cards) {
      const card = document.getElementById('card-' + c.card);
      if (!card) continue;
      const emg = $('[data-lamp="EMG"]', card);
      emg.classList.toggle('on', !!c.emg);
      for (const a of c.axes) {
        const el = axisEl(c.card, a.axis);
        if (!el) continue;
        setText($('[data-field="command"]', el), String(a.command));
        setText($('[data-field="actual"]', el), String(a.actual));
        setText($('[data-field="speed"]', el), String(Math.round(a.speed)));
        const st = $('[data-field="state"]', el);
        setText(st, a.state + (a.doing && a.state === 'driving' ? ' (' + a.doing + ')' : ''));
        st.className = 'state ' + a.state;
        setText($('[data-field="ended"]', el), a.ended || '–');
        for (const name of LAMPS) {
          const l = $('[data-lamp="' + name + '"]', el);
          const v = a.inputs[name];
          l.classList.toggle('on', v === 1);
          l.classList.toggle('unknown', v === null || v === undefined);
        }
        for (const sw of SIM_SWITCHES) {
          const box = $('[data-sim="' + sw.input + '"]', el);
          if (!box || box.dataset.pending) continue;
          const lit = a.inputs[sw.lamp] === 1;
          box.checked = sw.litLow ? lit : !lit;
        }
      }
      for (const box of card.querySelectorAll('[data-output]')) {
        if (box.dataset.pending) continue;
        box.checked = c.outputs[box.dataset.output] === 1;
      }
      const emgBox = $('[data-sim="KMCSIM_IN_EMG"]', card);
      if (emgBox && !emgBox.dataset.pending) emgBox.checked = !!c.emg;
    }
    record(s);
  }

  function showControl() {
    const cs = els.controlState;
    cs.textContent = controller ? 'you have control' : controlled ? 'watching: another client has control' : 'watching: no client has control';
    cs.classList.toggle('mine', controller);
    els.take.hidden = controller;
    document.body.classList.toggle('watching', !controller);
  }

  // ---- The chart ----
  function record(s) {
    const t = s.time;
    const axes = {};
    for (const c of s.cards) for (const a of c.axes) axes[c.card + ':' + a.axis] = [a.command, a.actual, a.speed];
    samples.push({t, axes});
    while (samples.length && samples[0].t < t - CHART_SECONDS) samples.shift();
  }

  function drawChart() {
    const keys = Array.from(charted).sort().join(',');
    const box = els.chart;
    const width = Math.max(300, box.clientWidth - 4);
    if (!plot || keys !== plotKeys || Math.abs(plot.width - width) > 20) {
      if (plot) plot.destroy();
      const series = [{label: 't (s)'}];
      const colors = ['#1f6fb5', '#d0161c', '#2b7a3d', '#8a3ab9', '#c77700', '#008b8b', '#555', '#b5651d'];
      let i = 0;
      for (const k of keys ? keys.split(',') : []) {
        const [c, a] = k.split(':');
        const color = colors[i++ % colors.length];
        series.push({label: 'card ' + c + ' axis ' + a + ' command', stroke: color, scale: 'pos', width: 2, points: {show: false}});
        series.push({label: 'card ' + c + ' axis ' + a + ' speed', stroke: color, scale: 'speed', dash: [6, 4], points: {show: false}});
      }
      plot = new uPlot({
        width, height: 240, series,
        scales: {x: {time: false}},
        axes: [{label: 's'}, {scale: 'pos', label: 'pulses'}, {scale: 'speed', side: 1, label: 'pulses/s', grid: {show: false}}],
        legend: {live: false},
      }, chartData(keys), box);
      plotKeys = keys;
    } else {
      plot.setData(chartData(keys));
    }
  }

  function chartData(keys) {
    const data = [samples.map((p) => p.t)];
    for (const k of keys ? keys.split(',') : []) {
      data.push(samples.map((p) => (p.axes[k] ? p.axes[k][0] : null)));
      data.push(samples.map((p) => (p.axes[k] ? p.axes[k][2] : null)));
    }
    return data;
  }

  function downloadCsv() {
    const keys = Object.keys(samples.length ? samples[samples.length - 1].axes : {}).sort();
    const head = ['time_s'];
    for (const k of keys) {
      const [c, a] = k.split(':');
      for (const f of ['command', 'actual', 'speed']) head.push('card' + c + '_axis' + a + '_' + f);
    }
    const lines = [head.join(',')];
    for (const p of samples) {
      const row = [p.t.toFixed(3)];
      for (const k of keys) row.push(...(p.axes[k] || ['', '', '']));
      lines.push(row.join(','));
    }
    const blob = new Blob([lines.join('\n') + '\n'], {type: 'text/csv'});
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = 'kmc2615-panel-samples.csv';
    document.body.appendChild(a);
    a.click();
    setTimeout(() => { URL.revokeObjectURL(a.href); a.remove(); }, 1000);
  }

  // ---- The event stream and the link ----
  function connect() {
    if (source) source.close();
    source = new EventSource('/api/events');
    source.addEventListener('state', (e) => {
      lastFrame = performance.now();
      state = JSON.parse(e.data);
      setLink(true);
      show(state);
    });
    source.addEventListener('control', (e) => {
      const c = JSON.parse(e.data);
      if (controller && !c.controller) {
        message('you no longer have control', true);
        jogStop(true);
      }
      controller = c.controller;
      controlled = c.controlled;
      showControl();
    });
    source.addEventListener('notice', (e) => message(JSON.parse(e.data).text));
    source.addEventListener('error', () => {
      if (source.readyState === EventSource.CLOSED) {
        setLink(false);
        message('the panel refused the event stream: reload the page (on a network, open the link the panel printed)', true);
      }
    });
  }

  function setLink(ok) {
    if (ok === linkOk) return;
    linkOk = ok;
    els.link.textContent = ok ? 'live' : 'LINK LOST';
    els.link.className = 'link ' + (ok ? 'ok' : 'lost');
    els.lost.hidden = ok;
    document.body.classList.toggle('lost', !ok);
    if (!ok) jogStop();
  }

  // ---- Keys ----
  const JOG_KEYS = {ArrowLeft: 'minus', ArrowRight: 'plus', '-': 'minus', '+': 'plus'};
  let keyJog = null;

  function typing(e) {
    const t = e.target;
    return t && (t.tagName === 'INPUT' && t.type !== 'checkbox' && t.type !== 'radio' || t.tagName === 'SELECT' || t.tagName === 'TEXTAREA');
  }

  document.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.preventDefault(); stopAll(); return; }
    if (typing(e)) return;
    if (/^[1-4]$/.test(e.key) && axisEl(selected.card, +e.key)) { select(selected.card, +e.key); return; }
    const dir = JOG_KEYS[e.key];
    if (!dir) return;
    e.preventDefault();
    if (e.repeat || keyJog) return;  // renewals come from the timer, never from repeats
    keyJog = e.key;
    const b = $('[data-jog="' + dir + '"]', axisEl(selected.card, selected.axis));
    jogStart(selected.card, selected.axis, dir, b);
  });
  // A jog key's release stops, whatever the focus and the modifiers.
  document.addEventListener('keyup', (e) => {
    if (keyJog !== null && (e.key === keyJog || JOG_KEYS[e.key])) {
      keyJog = null;
      jogStop();
    }
  });
  window.addEventListener('blur', () => { keyJog = null; jogStop(); });
  document.addEventListener('visibilitychange', () => { if (document.hidden) { keyJog = null; jogStop(); } });
  window.addEventListener('pagehide', () => { keyJog = null; jogStop(); });

  // ---- Start ----
  function init() {
    els.cards = $('#cards');
    els.template = $('#axis-template');
    els.messages = $('#messages');
    els.link = $('#link');
    els.lost = $('#lost');
    els.source = $('#source');
    els.controlState = $('#control-state');
    els.take = $('#take-control');
    els.chart = $('#chart');
    $('#chart-seconds').textContent = String(CHART_SECONDS);
    $('#stop-all').addEventListener('click', stopAll);
    els.take.addEventListener('click', () => {
      post('/api/control', {}).then((r) => { if (!r.ok) refused('take control', r); else message('you took control'); });
    });
    $('#csv').addEventListener('click', downloadCsv);
    showControl();
    connect();
    setInterval(() => {
      if (linkOk && performance.now() - lastFrame > LOST_MS) setLink(false);
    }, 50);
    setInterval(() => { if (state) drawChart(); }, 100);
  }

  window.kmcPanel = {samples, chartDrawn: () => !!plot && plot.data[0].length > 0};
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', init);
  else init();
})();
