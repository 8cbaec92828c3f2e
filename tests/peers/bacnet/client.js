// An independent BACnet/IP client (the npm package node-bacnet) that performs the requests
// given as a JSON array in argv[4] against the device at 127.0.0.1:argv[2], listening on
// 127.0.0.1:argv[3], and prints one JSON array with one result per request. With argv[5]
// "bacnet-js" the reads ("read" only) go through @bacnet-js/client, node-bacnet's successor:
// node-bacnet 0.2.4 cannot decode a value of 254 bytes or more (its decodeTagNumberAndValue
// drops the tag number of an extended length), so longer texts are read with the other one.
//
// Requests: {op: "whoIs", low?, high?, broadcast?} (broadcast: asked of everyone, as an
// Original-Broadcast-NPDU to 127.255.255.255 on the device's port), {op: "read", type, instance, property, index?},
// {op: "readMultiple", objects: [{type, instance, properties: [id or {id, index}]}]},
// {op: "write", type, instance, property, tag, value, priority?} (a REAL's value may be the
// text "NaN", "Infinity" or "-Infinity", which JSON cannot carry as numbers),
// {op: "timeSync", time: "YYYY-MM-DDTHH:mm:ss.sss" (local time)}, {op: "wait", ms}.
'use strict';

const devicePort = Number(process.argv[2]);
const clientPort = Number(process.argv[3]);
const requests = JSON.parse(process.argv[4]);
const bacnetJs = process.argv[5] === 'bacnet-js';
const device = `127.0.0.1:${devicePort}`;

const Bacnet = bacnetJs ? require('@bacnet-js/client').default : require('node-bacnet');
// Broadcasts go to the loopback's broadcast address on the device's port, where a device
// bound to that address hears them.
const client = new Bacnet({port: clientPort, interface: '127.0.0.1', apduTimeout: 2000,
                           broadcastAddress: `127.255.255.255:${devicePort}`});

const describe = (err) => ({error: err && err.message ? err.message : String(err)});

// The reply's values in node-bacnet's form ({values: [{type, value}]}), or the error.
function performWithBacnetJs(request) {
  if (request.op !== 'read')
    return Promise.resolve({error: `${request.op} is not offered with @bacnet-js/client`});
  const options = request.index !== undefined ? {arrayIndex: request.index} : {};
  return client.readProperty({address: device}, {type: request.type, instance: request.instance},
                             request.property, options)
      .then((value) => ({values: value.values}), describe);
}

function perform(request) {
  if (bacnetJs)
    return performWithBacnetJs(request);
  return new Promise((resolve) => {
    switch (request.op) {
    case 'whoIs': {
      const timer = setTimeout(() => {
        client.removeAllListeners('iAm');
        resolve({error: 'no I-Am'});
      }, 2000);
      client.once('iAm', (message) => {
        clearTimeout(timer);
        resolve(message.payload);
      });
      const options = request.low !== undefined ? {lowLimit: request.low, highLimit: request.high}
                                                : undefined;
      // Asked of everyone, the device answers everyone on its own port, not this client:
      // the asker hears the I-Am there, and this request ends with "no I-Am".
      if (request.broadcast)
        client.whoIs(options);
      else
        client.whoIs({address: device}, options);
      break;
    }
    case 'read': {
      const options = request.index !== undefined ? {arrayIndex: request.index} : {};
      client.readProperty(device, {type: request.type, instance: request.instance},
                          request.property, options,
                          (err, value) => resolve(err ? describe(err) : value));
      break;
    }
    case 'readMultiple': {
      const objects = request.objects.map((object) => ({
        objectId: {type: object.type, instance: object.instance},
        properties: object.properties.map((p) => (typeof p === 'number' ? {id: p} : p)),
      }));
      client.readPropertyMultiple(device, objects, {},
                                  (err, value) => resolve(err ? describe(err) : value));
      break;
    }
    case 'write': {
      const options = request.priority !== undefined ? {priority: request.priority} : {};
      const value = request.tag === 4 && typeof request.value === 'string' ? Number(request.value)
                                                                          : request.value;
      client.writeProperty(device, {type: request.type, instance: request.instance},
                           request.property, [{type: request.tag, value: value}], options,
                           (err) => resolve(err ? describe(err) : {ok: true}));
      break;
    }
    case 'timeSync': {
      // node-bacnet 0.2.4 writes Date.getMonth() (January = 0) as the BACnet month, which
      // counts from 1: hand it a date one month on, so that the frame carries the month
      // asked for. Only for times whose day exists in the following month.
      const time = new Date(request.time);
      const shifted = new Date(time.getFullYear(), time.getMonth() + 1, time.getDate(),
                               time.getHours(), time.getMinutes(), time.getSeconds(),
                               time.getMilliseconds());
      client.timeSync(device, shifted);
      setTimeout(() => resolve({sent: true}), 200);
      break;
    }
    case 'wait':
      setTimeout(() => resolve({waited: request.ms}), request.ms);
      break;
    default:
      resolve({error: `unknown op ${request.op}`});
    }
  });
}

client.on('listening', async () => {
  const results = [];
  for (const request of requests)
    results.push(await perform(request));
  process.stdout.write(JSON.stringify(results) + '\n');
  client.close();
});
client.on('error', (err) => {
  process.stdout.write(JSON.stringify([describe(err)]) + '\n');
  process.exit(1);
});
