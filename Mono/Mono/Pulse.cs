using System;

namespace BK
{
    // The sample game's behaviour: sends the physics box away from the wall across the trigger
    // zone when the scene starts, bobs the beacon sprite up and down, and pushes the box back
    // toward the wall when space is pressed.
    public class Pulse : BraskBehaviour
    {
        public float bobHeight = 0.5f;
        public float bobSpeed = 2.0f;
        public float pushSpeed = 3.0f;
        int box = -1;
        int beacon = -1;
        Vector3 beaconHome;
        float time;

        void Start()
        {
            box = SearchEntityByName("Physics Box");
            beacon = SearchEntityByName("Beacon Sprite");
            if (beacon != -1)
                beaconHome = Transform.GetLocalPosition(beacon);
            Push(pushSpeed);
            Console.WriteLine("Pulse started on entity " + entity);
        }

        void Update()
        {
            time += TimeManager.GetDeltaTime();
            if (beacon != -1)
            {
                Vector3 position = beaconHome;
                position.y += bobHeight * (float)Math.Sin(time * bobSpeed);
                Transform.SetPosition(beacon, position);
            }
            if (Input.GetKeyTriggered(0x20))
                Push(-pushSpeed);
        }

        void Push(float speed)
        {
            if (box != -1)
                Physics.SetVelocity(box, new Vector3(speed, 0, 0));
        }
    }
}
