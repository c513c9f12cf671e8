using System;

namespace BK
{
    public class ` : BraskBehaviour
    {
        void Init()
        {
        }

        void Start()
        {
        }

        void Update()
        {
        }

        void FixedUpdate()
        {
        }

        void OnDestroy()
        {
        }
    }
}
